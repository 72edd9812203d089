// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_list_model.h"

#include "core/jobs/job_list.h"

namespace kelvaro {

// The three column headings go to the base model, which asks back through cellText, isTicked and
// storeTick for each cell.
JobListModel::JobListModel(JobList& list, QObject* parent)
    : TickedRowsModel(
          {QStringLiteral("Job List"), QStringLiteral("Places"), QStringLiteral("Add-ons")},
          parent),
      list_(list) {}

int JobListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, one per entry in the job list.
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

void JobListModel::rebuilt(const std::function<void()>& rebuild) {
    // If rebuild throws, the reset is still ended before rethrowing, so views are not left inside
    // a reset that never finishes.
    beginResetModel();
    try {
        rebuild();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

QString JobListModel::cellText(int row, int column) const {
    const JobRow& shown = list_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return QString::fromStdString(shown.caption);
    case 1:
        return QString::fromStdString(shown.place);
    // Every column past 1 shows the add-ons.
    default:
        return QString::fromStdString(shown.addOns);
    }
}

bool JobListModel::isTicked(int row) const {
    return list_[static_cast<std::size_t>(row)].ticked;
}

void JobListModel::storeTick(int row, bool ticked) {
    // The tick goes straight into the job at that row; no signal is sent from here.
    list_.setTicked(static_cast<std::size_t>(row), ticked);
}

} // namespace kelvaro
