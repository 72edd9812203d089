// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/autostart.h"

#include "core/base/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvaro {

namespace {

// A value of an Exec key: quoted, with the characters the desktop entry format reserves
// inside quotes escaped, and then every backslash doubled as the key file format asks.
QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A lone % would be read as an Exec field code, so each one is doubled.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A plain string value: line breaks and backslashes escaped.
QString stringValue(const QString& text) {
    QString value = text;
    value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // The escaped line break keeps the value on its one line of the entry.
    value.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return value;
}

} // namespace

Autostart::Autostart(QString command, QString workingDirectory)
    : command_(std::move(command)), workingDirectory_(std::move(workingDirectory)) {}

Autostart Autostart::forThisProgram() {
    const QString launcher = qEnvironmentVariable("KELVARO_LAUNCHER");
    // The launcher is used only when it is executable. Its empty working directory means entryText
    // writes no Path key.
    if (!launcher.isEmpty() && QFileInfo(launcher).isExecutable())
        return {QFileInfo(launcher).absoluteFilePath(), QString()};
    // The current working directory becomes the entry's Path, so the session starts the program
    // from there.
    return {QCoreApplication::applicationFilePath(), QDir::currentPath()};
}

QString Autostart::entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/kelvaro.desktop");
}

bool Autostart::isOn() const {
    return QFileInfo::exists(entryPath());
}

QString Autostart::entryText() const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Kelvaro\n"
                                  "Comment=Starts Kelvaro with the desktop\n"
                                  "Icon=kelvaro\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
    text += QStringLiteral("Exec=") + execArgument(command_) + QLatin1Char('\n');
    if (!workingDirectory_.isEmpty())
        text += QStringLiteral("Path=") + stringValue(workingDirectory_) + QLatin1Char('\n');
    return text;
}

void Autostart::setOn(bool on) const {
    const QString path = entryPath();
    // The quoted path is built once and shared by every error message below.
    const std::string named = "\"" + QFile::encodeName(path).toStdString() + "\". ";
    if (!on) {
        QFile entry(path);
        // Turning off an entry that does not exist is not an error.
        if (entry.exists() && !entry.remove())
            throw Error("Cannot delete file " + named + entry.errorString().toStdString());
        return;
    }
    // mkpath also succeeds when the autostart folder already exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw Error("Cannot write file " + named + "Its folder cannot be made");
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any previous entry in place.
    QSaveFile entry(path);
    // The checks short-circuit, so errorString describes the step that failed.
    if (!entry.open(QIODevice::WriteOnly) || entry.write(entryText().toUtf8()) < 0 ||
        !entry.commit())
        throw Error("Cannot write file " + named + entry.errorString().toStdString());
}

} // namespace kelvaro
