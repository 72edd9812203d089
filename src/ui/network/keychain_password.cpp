// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/keychain_password.h"

#include <qt6keychain/keychain.h>

namespace kelvaro {

namespace {

// Every entry is stored under this one service name; the key built below tells the entries apart.
const QString service = QStringLiteral("Kelvaro calendar sync");

// The key has the form "user@url", so another URL or user reads and writes another entry.
QString keyOf(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

// The job deletes itself once it has finished.
template <typename Job, typename Done> void run(Job* job, QObject* context, Done done) {
    // The context is the receiver of the connection: once it is destroyed the connection is gone
    // and done is never called. The job is handed over as its own type, so done can read that
    // type's results.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)] { done(*job); });
    job->start();
}

} // namespace

void readCalendarPassword(const QString& url, const QString& user, QObject* context,
                          PasswordRead done) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(keyOf(url, user));
    // There are three outcomes: a stored password with no error; nothing with no error when the
    // entry is missing; and nothing with the store's message for any other error.
    run(job, context, [done = std::move(done)](QKeychain::ReadPasswordJob& finished) {
        if (finished.error() == QKeychain::NoError)
            done(finished.textData(), QString());
        else if (finished.error() == QKeychain::EntryNotFound)
            done(std::nullopt, QString());
        else
            done(std::nullopt, finished.errorString());
    });
}

void writeCalendarPassword(const QString& url, const QString& user, const QString& password,
                           QObject* context, PasswordWritten done) {
    // An empty password deletes the entry, and an entry that was already missing counts as
    // success.
    if (password.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(keyOf(url, user));
        run(job, context, [done = std::move(done)](QKeychain::DeletePasswordJob& finished) {
            done(finished.error() == QKeychain::NoError ||
                         finished.error() == QKeychain::EntryNotFound
                     ? QString()
                     : finished.errorString());
        });
        return;
    }
    // Otherwise the password is written, and any error comes back as the store's message.
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(keyOf(url, user));
    job->setTextData(password);
    run(job, context, [done = std::move(done)](QKeychain::WritePasswordJob& finished) {
        done(finished.error() == QKeychain::NoError ? QString() : finished.errorString());
    });
}

} // namespace kelvaro
