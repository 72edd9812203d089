#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The character set of the text files ("Code Page" setting). Inside the program all
// text is UTF-8; bytes are converted at the file boundary only.
class CodePage final {
public:
    // Throws Error when the converter does not know the name.
    explicit CodePage(std::string name = "UTF-8");

    const std::string& name() const { return name_; }

    // Bytes in this code page to UTF-8. Bytes that cannot be decoded throw Error: a
    // silent replacement would destroy them at the next save.
    std::string decode(std::string_view bytes) const;
    // UTF-8 to bytes in this code page; a character without a mapping throws Error.
    std::string encode(std::string_view utf8) const;

    // The character set of the user's locale (nl_langinfo), "UTF-8" when unknown.
    static std::string localeDefault();

private:
    std::string name_;
};

} // namespace kelvaro
