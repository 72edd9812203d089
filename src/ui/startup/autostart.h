// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvaro {

// "Start with the Desktop": an XDG autostart entry, $XDG_CONFIG_HOME/autostart/kelvaro.desktop,
// that starts the program through its launcher when the user's session begins. Whether it is
// on is the entry's presence, so an entry removed by hand, or by a settings tool of the
// desktop, is respected.
class Autostart final {
public:
    // The command the entry starts: the launcher that prepared this run (it says so in
    // KELVARO_LAUNCHER), or the program itself in its working directory.
    static Autostart forThisProgram();
    Autostart(QString command, QString workingDirectory);

    static QString entryPath();
    bool isOn() const;
    // Writes (atomically) or removes the entry. Throws Error naming the file when it cannot.
    void setOn(bool on) const;
    // The entry's text.
    QString entryText() const;

private:
    QString command_;
    QString workingDirectory_;
};

} // namespace kelvaro
