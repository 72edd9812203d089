// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/temp_folder.h"

#include <filesystem>
#include <string_view>

namespace kelvaro::test {

using TempDir = testing::TempFolder;
using testing::readBytes;
using testing::writeBytes;

// Builds fixture paths under the places folder of KELVARO_FIXTURES, a directory the build must
// define for the tests.
inline std::filesystem::path fixture(std::string_view name) {
    return std::filesystem::path(KELVARO_FIXTURES) / "places" / name;
}

} // namespace kelvaro::test
