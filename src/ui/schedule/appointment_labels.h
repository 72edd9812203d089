// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QVector>

namespace kelvaro {

// The colour categories an appointment's label indexes; index 0 is "None".
struct AppointmentLabel {
    QString name;
    QColor colour;
};

const QVector<AppointmentLabel>& appointmentLabels();
// The label's colour, that of "None" for an index the table does not have (a file written by
// a later version with more labels still shows).
QColor labelColour(int label);

} // namespace kelvaro
