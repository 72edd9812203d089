// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/settings.h"

#include <QSettings>
#include <QString>

namespace kelvaro {

// The program's settings file, QSettings("Ostrafen", "Kelvaro"). A lock left beside it by a
// killed process is cleared first: a write would otherwise wait half a minute for it, and
// hold the save, or the exit, that long.
class SettingsFile final : public QSettings {
public:
    SettingsFile();
};

// The settings as string values in QSettings("Ostrafen", "Kelvaro"), group "General".
class SettingsStore final {
public:
    // Throws Error for an unreadable "Seperator Color", after the other values are read.
    void load(Settings& settings) const;
    void save(const Settings& settings) const;
    void writeValue(const QString& key, const QString& value) const;
};

} // namespace kelvaro
