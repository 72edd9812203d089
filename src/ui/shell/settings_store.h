#pragma once

#include "core/shell/settings.h"

#include <QString>

namespace kelvaro {

// The settings as string values in QSettings("Ostrafen", "Kelvaro"), group "General".
class SettingsStore final {
public:
    // Throws Error for an unreadable "Seperator Color", after the other values are read.
    void load(Settings& settings) const;
    void save(const Settings& settings) const;
    void writeValue(const QString& key, const QString& value) const;
};

} // namespace kelvaro
