// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/appointment_labels.h"

namespace kelvaro {

// Built once, on the first call, and handed out by reference after that. A label's number is its
// index in this table, so reordering the entries changes the colour and name every number shows.
const QVector<AppointmentLabel>& appointmentLabels() {
    static const QVector<AppointmentLabel> labels{
        {QStringLiteral("None"), QColor(255, 255, 255)},
        {QStringLiteral("Important"), QColor(255, 140, 140)},
        {QStringLiteral("Business"), QColor(140, 180, 255)},
        {QStringLiteral("Personal"), QColor(150, 220, 150)},
        {QStringLiteral("Vacation"), QColor(230, 230, 230)},
        {QStringLiteral("Must Attend"), QColor(255, 190, 120)},
        {QStringLiteral("Travel Required"), QColor(150, 230, 230)},
        {QStringLiteral("Needs Preparation"), QColor(215, 215, 150)},
        {QStringLiteral("Birthday"), QColor(215, 170, 240)},
        {QStringLiteral("Anniversary"), QColor(165, 215, 210)},
        {QStringLiteral("Phone Call"), QColor(255, 235, 140)},
    };
    return labels;
}

QColor labelColour(int label) {
    const auto& labels = appointmentLabels();
    // Index 0 falls through to the same front entry. -1, or 11 (one past the 11 entries), gets the
    // white of "None"; 3 gets Personal's green.
    return label > 0 && label < labels.size() ? labels[label].colour : labels.front().colour;
}

} // namespace kelvaro
