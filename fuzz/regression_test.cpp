// SPDX-License-Identifier: GPL-3.0-or-later
#include "entries.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace kelvaro::fuzz {
namespace {

namespace fs = std::filesystem;

// Every saved input, as "<target>/<file>", from the folder of the target's name.
std::vector<std::string> savedInputs() {
    std::vector<std::string> inputs;
    for (const auto& target : fs::directory_iterator(KELVARO_FUZZ_REGRESSIONS))
        if (target.is_directory())
            for (const auto& file : fs::directory_iterator(target.path()))
                if (file.is_regular_file())
                    inputs.push_back(target.path().filename().string() + "/" +
                                     file.path().filename().string());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class SavedFuzzInput : public ::testing::TestWithParam<std::string> {};

// An input that once broke a parser goes through the same entry as in the fuzzer; the entry
// aborts on a broken invariant, which fails the test program.
TEST_P(SavedFuzzInput, PassesItsTargetsEntry) {
    const std::string& input = GetParam();
    const Entry entry = entryNamed(input.substr(0, input.find('/')));
    ASSERT_NE(entry, nullptr) << "no entry for " << input;
    std::ifstream in(fs::path(KELVARO_FUZZ_REGRESSIONS) / input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Regressions, SavedFuzzInput, ::testing::ValuesIn(savedInputs()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace kelvaro::fuzz
