// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

namespace kelvaro {

// What keeps the essay on the desktop. The calls and their order are fixed by the essay
// controller; an implementation only draws what it is given.
class DeskLayer {
public:
    virtual ~DeskLayer() = default;

    virtual void setMainWindow(std::uintptr_t window) = 0;
    // Attaches to the desktop window `view` (as found by findDesktopIconView) and
    // returns true when the essay can be shown; 0 detaches and hides it.
    virtual bool setDeskHook(std::uintptr_t view) = 0;
    virtual void setShowDesktopWallPaper(bool show) = 0;
    // Both colours are plain RGB values 0x00BBGGRR.
    virtual void setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) = 0;
    virtual void setEssayFont(const QFont& font) = 0;
    // Copies the line; it is shown from the next setEssayCount on.
    virtual void setEssay(int index, const QString& line) = 0;
    // From now on lines 0 to count-1 are shown; repaints once.
    virtual void setEssayCount(int count) = 0;
};

} // namespace kelvaro
