// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/network_parts_module.h"

#include "ui/base/module_file.h"

namespace kelvaro {

NetworkPartsSource networkPartsFromModule(const QString& folder) {
    // Each call of the returned source looks up "kelvaroNetworkParts" in the module through
    // moduleFunction, passing error on, and calls it. When no function is found the result is
    // null.
    return [folder](QString* error) -> NetworkParts* {
        using Parts = NetworkParts* (*)();
        const auto parts = reinterpret_cast<Parts>(moduleFunction(
            folder, QStringLiteral("kelvaro-network"), "kelvaroNetworkParts", error));
        return parts ? parts() : nullptr;
    };
}

} // namespace kelvaro
