// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lists/ticked_rows_model.h"

#include <functional>

namespace kelvaro {

class JobList;

// The ranked job list as Qt's views see it: one row per listed job, read straight from the
// core's list and drawn by the ticked-rows rule. A tick is stored in the job at once and
// nothing else moves; the rows change only when the list is rebuilt.
class JobListModel final : public TickedRowsModel {
    Q_OBJECT
public:
    explicit JobListModel(JobList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;

    // After a rebuild: the list is a new snapshot with nothing in common with the old rows.
    void rebuilt(const std::function<void()>& rebuild);

protected:
    QString cellText(int row, int column) const override;
    bool isTicked(int row) const override;
    void storeTick(int row, bool ticked) override;

private:
    JobList& list_;
};

} // namespace kelvaro
