// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/network/network_parts.h"

namespace kelvaro {

// The one set of parts over Qt Network and QtKeychain; the module hands out the same.
NetworkParts* qtNetworkParts();

} // namespace kelvaro

// The module's one entry.
extern "C" Q_DECL_EXPORT kelvaro::NetworkParts* kelvaroNetworkParts();
