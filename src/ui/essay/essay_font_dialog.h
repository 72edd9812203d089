// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/font_text.h"

#include <QDialog>
#include <QSize>
#include <optional>

class QFontDialog;
class QPushButton;

namespace kelvaro {

// The essay font with its colour: Qt's font chooser with a colour button beside it, since
// the essay font carries the text colour.
class EssayFontDialog final : public QDialog {
    Q_OBJECT
public:
    explicit EssayFontDialog(const EssayFont& font, QWidget* parent = nullptr);

    EssayFont essayFont() const;

    // The colour swatch on the colour button.
    static constexpr QSize swatchSize{24, 14};

    // The chosen font, or nothing when the user cancelled.
    static std::optional<EssayFont> getFont(const EssayFont& font, QWidget* parent = nullptr);

private:
    void chooseColor();
    void showColor();

    QFontDialog* fonts_;
    QPushButton* colorButton_;
    Color color_;
};

} // namespace kelvaro
