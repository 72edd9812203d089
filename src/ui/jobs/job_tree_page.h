// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_move.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kelvaro {

class Clock;
class JobNode;
class JobTreeEditor;
class JobTreeModel;
class JobTreeView;
class MessageService;
class Workspace;

// The page "Job Tree": the job tree on top and the editors of one job below. The editors
// show the core's editor state and write into it as the user types; each button forwards to
// the core and then shows the new state.
class JobTreePage final : public QGroupBox {
    Q_OBJECT
public:
    JobTreePage(Workspace& workspace, MessageService& messages, const Clock& clock,
                QWidget* parent = nullptr);

    // LoadJobTree: the tree anew from the jobs document, the finished jobs committed, the
    // editors reset; failures are thrown to the caller's guard, and the page shows whatever
    // the core holds in every case.
    void loadJobTree();
    // SettingJobsClick's extra step: the place names anew, keeping the chosen one.
    void settingJobsClick();

    JobTreeView* tasksEditView() const { return tasksEditView_; }
    JobTreeModel* model() const { return model_; }

public slots:
    void tasksEditViewClick();
    void tasksAddBtnClick();
    void tasksChangeBtnClick();
    void tasksDelBtnClick();
    void taskNameEditKeyPress();
    void taskCommentsEditKeyPress();
    void tasksEditViewDragDrop(kelvaro::JobNode* target, kelvaro::JobDropZone zone);

protected:
    // Leaving the page (another page, the window hidden) writes the editors' pending edits
    // into the job they show.
    void hideEvent(QHideEvent* event) override;

signals:
    // RebuildJobList, after an add, an update or a delete (a move does not ask for it).
    void jobListToRebuild();
    // "Switch to View": the job list page is to be shown.
    void switchToTasksView();

private:
    void refreshEditors();
    void refreshPlaces();

    Workspace& workspace_;
    JobTreeEditor& editor_;
    MessageService& messages_;
    const Clock& clock_;

    JobTreeModel* model_ = nullptr;
    JobTreeView* tasksEditView_ = nullptr;
    QLineEdit* taskNameEdit_ = nullptr;
    QLineEdit* taskCommentsEdit_ = nullptr;
    QCheckBox* tasksCanParallel_ = nullptr;
    QSlider* taskImportanceBar_ = nullptr;
    QSlider* taskDifficultyBar_ = nullptr;
    QComboBox* jobPlaceComboBox_ = nullptr;
    QPushButton* tasksAddBtn_ = nullptr;
    QPushButton* tasksChangeBtn_ = nullptr;
    QPushButton* tasksDelBtn_ = nullptr;
    QPushButton* switchToTasksViewBtn_ = nullptr;
};

} // namespace kelvaro
