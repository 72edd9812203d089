// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/keychain_password.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace kelvaro {

namespace {

const QString service = QStringLiteral("Kelvaro calendar sync");

QString keyOf(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

void wait(QKeychain::Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

std::optional<QString> readCalendarPassword(const QString& url, const QString& user,
                                            QString* error) {
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyOf(url, user));
    wait(job);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    if (job.error() != QKeychain::EntryNotFound && error != nullptr)
        *error = job.errorString();
    return std::nullopt;
}

QString writeCalendarPassword(const QString& url, const QString& user, const QString& password) {
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(service);
        job.setAutoDelete(false);
        job.setKey(keyOf(url, user));
        wait(job);
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound
                   ? QString()
                   : job.errorString();
    }
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyOf(url, user));
    job.setTextData(password);
    wait(job);
    return job.error() == QKeychain::NoError ? QString() : job.errorString();
}

} // namespace kelvaro
