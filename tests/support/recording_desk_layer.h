// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desk/desk_layer.h"

#include <QStringList>

namespace kelvaro {

// Keeps every call as one line of text, e.g. "setEssay(0,Calendar:)", and shows the lines
// the way the desktop would, so tests can check both the order of calls and the result.
class RecordingDeskLayer final : public DeskLayer {
public:
    void setMainWindow(std::uintptr_t window) override;
    bool setDeskHook(std::uintptr_t view) override;
    void setShowDesktopWallPaper(bool show) override;
    void setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) override;
    void setEssayFont(const QFont& font) override;
    void setEssay(int index, const QString& line) override;
    void setEssayCount(int count) override;

    // "Sans,11,bold italic": the family, the point size and the set styles.
    static QString fontText(const QFont& font);

    QStringList calls;
    // What setDeskHook answers for a window other than 0.
    bool deskHookResult = true;
    bool attached = false;
    // The lines the desktop shows after the last setEssayCount.
    QStringList shownLines;

private:
    QStringList m_pending;
};

} // namespace kelvaro
