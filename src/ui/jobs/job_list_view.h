// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lists/row_list_view.h"

namespace kelvaro {

// The job list's view: the shared report-style list, where Space ticks or clears the current
// row from whichever column holds the focus, stored the same way as a click on the box.
class JobListView final : public RowListView {
    Q_OBJECT
public:
    using RowListView::RowListView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kelvaro
