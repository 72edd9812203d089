// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/qt_network_parts.h"

#include "ui/network/keychain_password.h"
#include "ui/network/qt_http_transport.h"

namespace kelvaro {

namespace {

class QtNetworkParts final : public NetworkParts {
public:
    std::unique_ptr<HttpTransport> httpTransport(const QString& user, const QString& password,
                                                 bool answerTheUser) override {
        return std::make_unique<QtHttpTransport>(user, password,
                                                 answerTheUser
                                                     ? QtHttpTransport::WhileWaiting::AnswerTheUser
                                                     : QtHttpTransport::WhileWaiting::HoldTheUser);
    }

    std::optional<QString> readCalendarPassword(const QString& url, const QString& user,
                                                QString* error) override {
        return kelvaro::readCalendarPassword(url, user, error);
    }

    QString writeCalendarPassword(const QString& url, const QString& user,
                                  const QString& password) override {
        return kelvaro::writeCalendarPassword(url, user, password);
    }
};

} // namespace

NetworkParts* qtNetworkParts() {
    static QtNetworkParts parts;
    return &parts;
}

} // namespace kelvaro

kelvaro::NetworkParts* kelvaroNetworkParts() {
    return kelvaro::qtNetworkParts();
}
