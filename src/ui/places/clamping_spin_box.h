#pragma once

#include <QSpinBox>

namespace kelvaro {

// An integer field that lets the user type any whole number and pulls a value outside its
// range to the nearer limit when the field is left; text that is not a number reads as 0.
class ClampingSpinBox final : public QSpinBox {
    Q_OBJECT
public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace kelvaro
