// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace kelvaro {

// Every failure the core does not handle itself travels as an Error whose text is
// exactly what the user is shown; the UI's guard catches it and shows the error box.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

} // namespace kelvaro
