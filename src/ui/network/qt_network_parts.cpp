// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/qt_network_parts.h"

#include "ui/network/keychain_password.h"
#include "ui/network/qt_http_transport.h"

namespace kelvaro {

namespace {

// Each method passes its arguments unchanged to QtHttpTransport or to the keychain functions, so
// this class holds no state of its own.
class QtNetworkParts final : public NetworkParts {
public:
    std::unique_ptr<HttpTransport> httpTransport(const QString& user,
                                                 const QString& password) override {
        // Each call builds a new transport, owned by the caller, with the constructor's default
        // timeout.
        return std::make_unique<QtHttpTransport>(user, password);
    }

    void readCalendarPassword(const QString& url, const QString& user, QObject* context,
                              PasswordRead done) override {
        // Qualified with the namespace, so the free function is called rather than this member of
        // the same name, which would call itself.
        kelvaro::readCalendarPassword(url, user, context, std::move(done));
    }

    void writeCalendarPassword(const QString& url, const QString& user, const QString& password,
                               QObject* context, PasswordWritten done) override {
        kelvaro::writeCalendarPassword(url, user, password, context, std::move(done));
    }
};

} // namespace

NetworkParts* qtNetworkParts() {
    // Built on the first call and kept until the program ends; every caller gets the same address.
    static QtNetworkParts parts;
    return &parts;
}

} // namespace kelvaro

// C linkage keeps this name unmangled, so the module can be looked up by it.
kelvaro::NetworkParts* kelvaroNetworkParts() {
    return kelvaro::qtNetworkParts();
}
