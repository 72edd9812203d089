// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace kelvaro {

class JobListModel;
class JobListView;
class MessageService;
class Workspace;

// The page "Jobs": the ranked list of what can be done now, with the current place below it.
// The rows are the core's job list, shown as it was last rebuilt; a tick is stored in its job
// at once and changes nothing else.
class JobListPage final : public QGroupBox {
    Q_OBJECT
public:
    JobListPage(Workspace& workspace, MessageService& messages, QWidget* parent = nullptr);

    // The current-place selector takes its place in the row of controls below the list.
    void setPlaceSelector(QWidget* selector);
    // What "Refresh" runs before the rebuild: LoadJobTree, which lives on the tree page.
    void setJobTreeLoader(std::function<void()> load) { loadJobTree_ = std::move(load); }

    // RebuildJobList, then the rows as the list holds them.
    void rebuildJobList();

    JobListView* tasksListView() const { return tasksListView_; }
    JobListModel* model() const { return model_; }
    // The essay controller connects this button to its apply action.
    QPushButton* updateToDesktopButton() const { return tasksToDeskBtn_; }

public slots:
    void cleanUpTasksBtnClick();

signals:
    // "Switch to Settings": the job tree page is to be shown.
    void switchToJobsView();

private:
    Workspace& workspace_;
    MessageService& messages_;
    std::function<void()> loadJobTree_;

    JobListModel* model_ = nullptr;
    JobListView* tasksListView_ = nullptr;
    QHBoxLayout* controls_ = nullptr;
    QPushButton* switchToJobsViewBtn_ = nullptr;
    QPushButton* cleanUpTasksBtn_ = nullptr;
    QPushButton* tasksToDeskBtn_ = nullptr;
};

} // namespace kelvaro
