// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <filesystem>
#include <string>

namespace kelvaro::testing {

// A Xandikos server on a free loopback port serving the given folder, without
// authentication, for one user whose principal is /anna/ (its calendar home
// /anna/calendars/ is made at start); stopped when destroyed.
class XandikosServer final {
public:
    // The program, or empty when it is not installed.
    static QString program();

    XandikosServer() = default;
    XandikosServer(const XandikosServer&) = delete;
    XandikosServer& operator=(const XandikosServer&) = delete;
    ~XandikosServer();

    // Empty when it runs and answers; otherwise why not.
    std::string start(const std::filesystem::path& folder);
    std::string url(const std::string& path) const;

private:
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace kelvaro::testing
