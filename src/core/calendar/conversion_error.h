// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/error.h"

namespace kelvaro {

// A date that the lunar calendar cannot handle. It never reaches the user: the conversions
// that the rest of the program calls turn it into "false" or -1.
class ConversionError final : public Error {
public:
    using Error::Error;
};

} // namespace kelvaro
