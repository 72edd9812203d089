// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kelvaro::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder final {
public:
    // Builds the name from a pattern whose six trailing X's mkdtemp replaces in place in the
    // string's own buffer while it creates the folder. A failure aborts the whole test process
    // because no test could run without its folder.
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvaro-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        // Removal uses the error_code overload, so a failed removal is ignored and never throws
        // out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that only one object owns the folder and removes it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Reads the whole file as raw bytes. If the file cannot be opened, the stream reaches its end at
// once and the result is an empty string.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode and truncation make the file hold exactly these bytes, with no newline
    // translation and nothing left from before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// How often `part` stands in `text`, overlaps counted.
inline std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // Each search restarts one byte past the last match, so "aaa" holds "aa" twice. An empty part
    // matches at every offset, giving text.size() + 1.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

inline std::string fixture(std::string_view relative) {
    // KELVARO_FIXTURES must be defined by the build; the relative name is appended after a slash.
    return std::string(KELVARO_FIXTURES) + "/" + std::string(relative);
}

} // namespace kelvaro::testing
