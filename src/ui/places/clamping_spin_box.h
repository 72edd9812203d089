// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>

namespace kelvaro {

// An integer field that lets the user type any whole number and pulls a value outside its
// range to the nearer limit when the field is left; text that is not a number reads as 0.
class ClampingSpinBox final : public QSpinBox {
    Q_OBJECT
public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

    // The value the text being typed stands for: what the field will show once it is left.
    // A save made meanwhile (a shortcut, the menu) keeps the field's focus, and must not
    // store the last value that happened to be in range on the way.
    int typedValue() const;

signals:
    // Every change of the text, typed or not, with typedValue(): in-range or not.
    void typedValueChanged(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace kelvaro
