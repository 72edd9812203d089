#include "ui/essay/essay_font_dialog.h"

#include "ui/essay/essay_conversions.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

EssayFontDialog::EssayFontDialog(const EssayFont& font, QWidget* parent)
    : QDialog(parent), m_fonts(new QFontDialog(this)),
      m_colorButton(new QPushButton(tr("&Colour..."), this)), m_color(font.color) {
    setObjectName(QStringLiteral("dlgFont"));
    setWindowTitle(tr("Font"));
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->setCurrentFont(toQFont(font));

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(tr("Text colour:"), this));
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    connect(m_colorButton, &QPushButton::clicked, this, &EssayFontDialog::chooseColor);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showColor();
}

EssayFont EssayFontDialog::essayFont() const {
    return toEssayFont(m_fonts->currentFont(), m_color);
}

void EssayFontDialog::chooseColor() {
    const QColor chosen = QColorDialog::getColor(toQColor(plainColor(m_color, palette())), this);
    if (chosen.isValid()) {
        m_color = fromQColor(chosen);
        showColor();
    }
}

void EssayFontDialog::showColor() {
    QPixmap swatch(24, 14);
    swatch.fill(toQColor(plainColor(m_color, palette())));
    m_colorButton->setIcon(QIcon(swatch));
}

std::optional<EssayFont> EssayFontDialog::getFont(const EssayFont& font, QWidget* parent) {
    EssayFontDialog dialog(font, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.essayFont();
}

} // namespace kelvaro
