// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_desk_layer.h"

namespace kelvaro {

namespace {
// Writes the value as "0x" and eight upper-case hex digits, padded with zeros, so 255 gives
// "0x000000FF" and colours compare as fixed-width text.
QString hex(std::uint32_t value) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

void RecordingDeskLayer::setMainWindow(std::uintptr_t window) {
    calls << QStringLiteral("setMainWindow(%1)").arg(window);
}

bool RecordingDeskLayer::setDeskHook(std::uintptr_t view) {
    calls << QStringLiteral("setDeskHook(%1)").arg(view);
    // A view of 0 detaches and clears the shown lines, and the answer is true whatever
    // deskHookResult holds.
    if (view == 0) {
        attached = false;
        shownLines.clear();
        return true;
    }
    // Any other view attaches only as far as deskHookResult allows, and that value is also the
    // answer.
    attached = deskHookResult;
    return deskHookResult;
}

void RecordingDeskLayer::setShowDesktopWallPaper(bool show) {
    calls << QStringLiteral("setShowDesktopWallPaper(%1)").arg(show ? "true" : "false");
}

void RecordingDeskLayer::setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) {
    calls << QStringLiteral("setEssayColor(%1,%2)").arg(hex(separatorColor), hex(textColor));
}

QString RecordingDeskLayer::fontText(const QFont& font) {
    QStringList styles;
    if (font.bold())
        styles << QStringLiteral("bold");
    if (font.italic())
        styles << QStringLiteral("italic");
    if (font.underline())
        styles << QStringLiteral("underline");
    if (font.strikeOut())
        styles << QStringLiteral("strikeout");
    // With no style set the last field is empty, so a plain font gives "Sans,11," with a trailing
    // comma.
    return QStringLiteral("%1,%2,%3")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(styles.join(' '));
}

void RecordingDeskLayer::setEssayFont(const QFont& font) {
    calls << QStringLiteral("setEssayFont(%1)").arg(fontText(font));
}

void RecordingDeskLayer::setEssay(int index, const QString& line) {
    calls << QStringLiteral("setEssay(%1,%2)").arg(index).arg(line);
    // A negative index is recorded in calls but stores nothing.
    if (index < 0)
        return;
    // Grows the pending list with empty lines up to the index: setEssay(2,"x") on an empty list
    // leaves "", "", "x".
    if (index >= m_pending.size())
        m_pending.resize(index + 1);
    m_pending[index] = line;
}

void RecordingDeskLayer::setEssayCount(int count) {
    calls << QStringLiteral("setEssayCount(%1)").arg(count);
    // Shows the first count pending lines and pads with empty ones when fewer were set, so pending
    // "a" with count 3 shows "a", "", "". A negative count shows none.
    shownLines = m_pending.mid(0, qMax(0, count));
    while (shownLines.size() < count)
        shownLines << QString();
}

} // namespace kelvaro
