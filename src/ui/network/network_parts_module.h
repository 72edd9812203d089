// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/network/network_parts.h"

namespace kelvaro {

// The network parts from their module, "kelvaro-network" in `folder` (the program's own
// folder), loaded at the first call.
NetworkPartsSource networkPartsFromModule(const QString& folder);

} // namespace kelvaro
