// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_list_view.h"

#include <QKeyEvent>

namespace kelvaro {

void JobListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier ||
        !current.isValid() || model() == nullptr) {
        RowListView::keyPressEvent(event);
        return;
    }
    // The box sits in the first column; Qt would toggle it only while that cell is current.
    const QModelIndex box = model()->index(current.row(), 0);
    const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    event->accept();
}

} // namespace kelvaro
