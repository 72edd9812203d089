// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <filesystem>
#include <string>

namespace kelvaro::testing {

// A Radicale server on a free loopback port with its storage in the given folder,
// `[auth] type = none` and `[rights] type = owner_only`, stopped when destroyed.
class RadicaleServer final {
public:
    // The program, or empty when it is not installed.
    static QString program();

    RadicaleServer() = default;
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;
    ~RadicaleServer();

    // Empty when it runs and answers; otherwise why not.
    std::string start(const std::filesystem::path& folder);
    std::string url(const std::string& path) const;

private:
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace kelvaro::testing
