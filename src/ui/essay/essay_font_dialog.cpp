// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/essay/essay_font_dialog.h"

#include "ui/essay/essay_conversions.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

// The dialog starts from the given font and its colour. color_ keeps the colour apart from the
// embedded chooser, changes only through the colour button, and is joined to the chooser's current
// font by essayFont.
EssayFontDialog::EssayFontDialog(const EssayFont& font, QWidget* parent)
    : QDialog(parent), fonts_(new QFontDialog(this)),
      colorButton_(new QPushButton(tr("&Color..."), this)), color_(font.color) {
    setObjectName(QStringLiteral("dlgFont"));
    colorButton_->setObjectName(QStringLiteral("EssayColorButton"));
    setWindowTitle(tr("Font"));
    // Qt::Widget turns the QFontDialog into a plain child that this dialog's layout can hold;
    // NoButtons leaves OK and Cancel to the button box below, so the chooser never closes itself.
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setCurrentFont(toQFont(font));

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(tr("Text color:"), this));
    colorRow->addWidget(colorButton_);
    colorRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    connect(colorButton_, &QPushButton::clicked, this, &EssayFontDialog::chooseColor);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button shows the starting colour before any choice is made.
    showColor();
}

EssayFont EssayFontDialog::essayFont() const {
    return toEssayFont(fonts_->currentFont(), color_);
}

void EssayFontDialog::chooseColor() {
    // A system colour is resolved against this dialog's palette before the picker opens. The pick
    // is stored as a plain 0x00BBGGRR value, so choosing replaces a system colour with its current
    // value. Cancel yields an invalid colour and color_ stays as it was.
    const QColor chosen = QColorDialog::getColor(toQColor(plainColor(color_, palette())), this);
    if (chosen.isValid()) {
        color_ = fromQColor(chosen);
        showColor();
    }
}

void EssayFontDialog::showColor() {
    QPixmap swatch(swatchSize);
    swatch.fill(toQColor(plainColor(color_, palette())));
    // The frame shows where the swatch is when its colour is the button's own, as white
    // (the essay's usual colour) is on a light theme.
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    // adjusted(0, 0, -1, -1) gives a rectangle from (0,0) to (23,13), so the one-pixel pen lands
    // on the last column and row of the 24x14 swatch instead of falling outside it.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    colorButton_->setIconSize(swatchSize);
    colorButton_->setIcon(QIcon(swatch));
}

std::optional<EssayFont> EssayFontDialog::getFont(const EssayFont& font, QWidget* parent) {
    EssayFontDialog dialog(font, parent);
    // The dialog lives on the stack for the modal loop. The font is read before it is destroyed;
    // anything but Accepted gives nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.essayFont();
}

} // namespace kelvaro
