// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/places/clamping_spin_box.h"

#include <QLineEdit>
#include <algorithm>

namespace kelvaro {

ClampingSpinBox::ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The spin box tells only of values in range; the text tells of everything typed.
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this] { emit typedValueChanged(typedValue()); });
}

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const {
    (void)pos;
    if (input.isEmpty())
        return QValidator::Intermediate;
    for (const QChar c : input)
        if (!c.isDigit())
            return QValidator::Invalid;
    bool ok = false;
    const int value = input.toInt(&ok);
    return ok && value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                          : QValidator::Intermediate;
}

void ClampingSpinBox::fixup(QString& input) const {
    bool ok = false;
    const qlonglong value = input.toLongLong(&ok);
    // Only digits get this far, so a number that does not fit is a very large one.
    const qlonglong number = ok ? value : (input.isEmpty() ? 0 : maximum());
    input = QString::number(std::clamp<qlonglong>(number, minimum(), maximum()));
}

int ClampingSpinBox::typedValue() const {
    QString text = cleanText();
    fixup(text);
    return text.toInt();
}

} // namespace kelvaro
