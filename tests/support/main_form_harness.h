// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "support/fixed_clock.h"
#include "support/recording_desk_layer.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/network/qt_network_parts.h"
#include "ui/review/qt_review_charts.h"
#include "ui/shell/main_form.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace kelvaro::testing {

// A fresh home for one test: its own settings location and a working folder whose dat/ holds
// the files a new installation starts with. The working directory is the working folder
// while the home lives.
class FreshHome final {
public:
    // Again: Kelvaro has started here before, so the start opens no help page.
    enum class Start { First, Again };

    explicit FreshHome(Start start = Start::First) {
        if (!dir_.isValid())
            return;
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("work/dat/diary"));
        const QDir starting(QStringLiteral(KELVARO_STARTING_DATA));
        for (const QString& name : starting.entryList(QDir::Files))
            QFile::copy(starting.filePath(name), root.filePath(QStringLiteral("work/dat/") + name));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root.filePath(QStringLiteral("config")));
        ready_ = QDir::setCurrent(root.filePath(QStringLiteral("work")));
        if (start == Start::Again)
            settings().setValue(QStringLiteral("General/FirstTime"), QStringLiteral("0"));
    }
    ~FreshHome() { QDir::setCurrent(QDir::tempPath()); }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    bool isReady() const { return ready_; }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    static QSettings settings() {
        return QSettings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro"));
    }

private:
    QTemporaryDir dir_;
    bool ready_ = false;
};

// One main window with recorders for its messages, the desktop layer and the desktop's
// "open", at a moment the test chooses.
struct MainFormHarness {
    RecordingMessageService messages;
    RecordingDeskLayer desk;
    FixedClock clock;
    QList<QUrl> opened;
    bool trayAvailable = true;
    std::unique_ptr<MainForm> form;

    explicit MainFormHarness(
        LocalDateTime now = {2026, 12, 13, 9, 30, 0},
        NetworkPartsSource network = [](QString*) { return qtNetworkParts(); })
        : clock(now) {
        form = std::make_unique<MainForm>(ShellServices{
            messages, desk, clock, [this](const QUrl& url) { opened << url; },
            [this] { return trayAvailable; }, makeQtReviewCharts, std::move(network)});
    }
};

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace kelvaro::testing
