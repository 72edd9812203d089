// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/base/settings_store.h"

#include "core/base/error.h"
#include "core/text/file_io.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace kelvaro {

namespace {

// Every key goes into the "General" group: key "Font" is stored as "General/Font".
constexpr char group[] = "General/";

QString keyOf(std::string_view key) {
    return QString::fromLatin1(group) + QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

// The stale lock is removed in the constructor, before any read or write through this object.
SettingsFile::SettingsFile() : QSettings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro")) {
    removeStaleLockFile(QFile::encodeName(fileName() + QStringLiteral(".lock")).toStdString());
}

void SettingsStore::load(Settings& settings) const {
    // A fresh SettingsFile on each load, so every load reads the file anew.
    const SettingsFile values;
    readSettings(
        [&values](std::string_view key) -> std::optional<std::string> {
            const QVariant value = values.value(keyOf(key));
            // A key missing from the file comes back as nullopt, and readSettings then sees it as
            // absent.
            if (!value.isValid())
                return std::nullopt;
            // A value edited by hand without quotes comes back split at its commas.
            if (value.typeId() == QMetaType::QStringList)
                return value.toStringList().join(QStringLiteral(", ")).toStdString();
            // Any other stored type goes through QVariant's string conversion.
            return value.toString().toStdString();
        },
        settings);
}

void SettingsStore::save(const Settings& settings) const {
    SettingsFile values;
    for (const auto& [key, value] : settingsToWrite(settings))
        values.setValue(keyOf(key), QString::fromStdString(value));
    // The write is forced now so that status() can report a failure, which is thrown with the
    // file's name.
    values.sync();
    if (values.status() != QSettings::NoError)
        throw Error("Cannot write the settings to \"" + values.fileName().toStdString() + "\"");
}

void SettingsStore::writeValue(const QString& key, const QString& value) const {
    SettingsFile values;
    // The single value is not synced here; it reaches the file when `values` goes out of scope,
    // and a failure is not reported.
    values.setValue(QLatin1String(group) + key, value);
}

} // namespace kelvaro
