#pragma once

#include <QProxyStyle>

namespace kelvaro {

// The desktop's style, except that the menu bar's overflow button does not look its icon up
// in the icon theme. Every QMenuBar asks for that icon when it is made, and outside a full
// desktop the theme search takes several milliseconds of every start, for a button that a
// fixed-size window with three menus never shows. It draws the style's own arrow instead.
class LeanStyle final : public QProxyStyle {
public:
    // Wraps the style of that name (the one the application chose, which honours -style and
    // QT_STYLE_OVERRIDE).
    explicit LeanStyle(const QString& baseStyle);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kelvaro
