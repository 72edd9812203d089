// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_tree_page.h"

#include "core/base/clock.h"
#include "core/jobs/job_number.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/shell/workspace.h"
#include "ui/base/follow_workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/jobs/job_tree_model.h"
#include "ui/jobs/job_tree_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// Range and starting value come from the file's shared slider constants. Single and page steps of
// 1 make each arrow key or click in the groove move exactly one position, with a tick at every
// position. Tick placement is left to each caller.
QSlider* makeSlider(QWidget* parent, const char* name) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(sliderMinimum, sliderMaximum);
    slider->setValue(sliderDefault);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickInterval(1);
    return slider;
}

// A slider with its name above and "Low" and "High" at its ends.
QWidget* labelledSlider(QWidget* parent, const QString& caption, QSlider* slider) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    // Zero margins keep the slider box aligned with the line edits beside it in the editors' grid.
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, box);
    label->setBuddy(slider);
    // The caption spans all three columns of row 0, so it sits above the Low label, the slider and
    // the High label of row 1.
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Low"), box), 1, 0);
    grid->addWidget(slider, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("High"), box), 1, 2);
    return box;
}

} // namespace

JobTreePage::JobTreePage(Workspace& workspace, MessageService& messages, const Clock& clock,
                         QWidget* parent)
    : QGroupBox(QStringLiteral("Job Tree"), parent), workspace_(workspace),
      editor_(workspace.jobTreeEditor()), messages_(messages), clock_(clock) {
    setObjectName(QStringLiteral("EditTasksGroupBox"));

    // The model holds a reference to the workspace's live tree. It is created before the view gets
    // it and before followWorkspace is wired, because that handler reloads through model_.
    model_ = new JobTreeModel(workspace_.jobTree(), this);
    tasksEditView_ = new JobTreeView(this);
    tasksEditView_->setObjectName(QStringLiteral("TasksEditView"));
    tasksEditView_->setJobModel(model_);
    // The view's clicked is emitted on every left-button release, and jobDropped only for a drop
    // it accepted.
    connect(tasksEditView_, &JobTreeView::clicked, this, &JobTreePage::tasksEditViewClick);
    connect(tasksEditView_, &JobTreeView::jobDropped, this, &JobTreePage::tasksEditViewDragDrop);
    // The tree is built anew by every load, whoever asks for it: edits of a job shown from the
    // old one go into it first, and the view shows the new one after, failed or not.
    followWorkspace(this, workspace_.views(), WorkspacePart::JobTree,
                    [this](const WorkspaceViews::Change& apply) {
                        // The result of guarded is ignored here. When storing fails, the failure
                        // is reported and the load still goes ahead.
                        guarded(messages_,
                                [this] { editor_.storePendingEdits(workspace_.codePage()); });
                        // A reset collapses every branch, so the second step opens them all again
                        // and refills the editors from whatever state the load left in the core's
                        // editor.
                        refreshAfter([&] { model_->reload(apply); },
                                     [this] {
                                         tasksEditView_->expandAll();
                                         refreshEditors();
                                     });
                    });

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    taskNameEdit_ = new QLineEdit(this);
    taskNameEdit_->setObjectName(QStringLiteral("TaskNameEdit"));
    taskCommentsEdit_ = new QLineEdit(this);
    taskCommentsEdit_->setObjectName(QStringLiteral("TaskCommentsEdit"));
    tasksCanParallel_ = new QCheckBox(QStringLiteral("Sub-jobs can be done in parallel"), this);
    tasksCanParallel_->setObjectName(QStringLiteral("TasksCanParallel"));
    taskImportanceBar_ = makeSlider(this, "TaskImportanceBar");
    taskImportanceBar_->setTickPosition(QSlider::TicksBothSides);
    taskDifficultyBar_ = makeSlider(this, "TaskDifficultyBar");
    taskDifficultyBar_->setTickPosition(QSlider::NoTicks);
    jobPlaceComboBox_ = new QComboBox(this);
    jobPlaceComboBox_->setObjectName(QStringLiteral("JobPlaceComboBox"));
    // Without free text, a combo index always matches an entry's position in
    // editor_.places.entries(), in the order refreshPlaces added them.
    jobPlaceComboBox_->setEditable(false);

    // The editors hold values only: every change goes straight into the core's editor, which
    // Add and Update Selected read.
    connect(taskNameEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.name = text.toStdString(); });
    // As with the name, textEdited fires only on typing and not on setText. That keeps
    // refreshEditors from echoing its own writes back into the editor.
    connect(taskCommentsEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.comments = text.toStdString(); });
    // Unlike textEdited, toggled and valueChanged also fire on programmatic changes, which is why
    // refreshEditors blocks these widgets while it fills them.
    connect(tasksCanParallel_, &QCheckBox::toggled, this,
            [this](bool on) { editor_.parallel = on; });
    connect(taskImportanceBar_, &QSlider::valueChanged, this,
            [this](int position) { editor_.importance = position; });
    connect(taskDifficultyBar_, &QSlider::valueChanged, this,
            [this](int position) { editor_.difficulty = position; });
    // activated fires only on a user choice. An index of -1 clears the place selection, and any
    // other index selects the entry at that position.
    connect(jobPlaceComboBox_, &QComboBox::activated, this, [this](int index) {
        editor_.places.select(
            index < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(index)));
    });
    // Return in the name field moves on to the comments field, and Return in the comments field
    // adds the job, as the key-press slots below show.
    connect(taskNameEdit_, &QLineEdit::returnPressed, this, &JobTreePage::taskNameEditKeyPress);
    connect(taskCommentsEdit_, &QLineEdit::returnPressed, this,
            &JobTreePage::taskCommentsEditKeyPress);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so no button is pressed by Return alongside the line edits'
        // returnPressed handlers.
        b->setAutoDefault(false);
        return b;
    };
    tasksAddBtn_ = button("TasksAddBtn", "Add");
    tasksChangeBtn_ = button("TasksChangeBtn", "Update Selected");
    tasksDelBtn_ = button("TasksDelBtn", "Delete");
    switchToTasksViewBtn_ = button("SwitchToTasksViewBtn", "Switch to View");
    connect(tasksAddBtn_, &QPushButton::clicked, this, &JobTreePage::tasksAddBtnClick);
    connect(tasksChangeBtn_, &QPushButton::clicked, this, &JobTreePage::tasksChangeBtnClick);
    connect(tasksDelBtn_, &QPushButton::clicked, this, &JobTreePage::tasksDelBtnClick);
    connect(switchToTasksViewBtn_, &QPushButton::clicked, this, &JobTreePage::switchToTasksView);

    // Rows 0 and 1 hold the captions and line edits, row 2 the sliders, and row 3 the checkbox and
    // place chooser. Column 1 gets twice the spare width of column 0.
    auto* editors = new QGridLayout;
    editors->addWidget(label(QStringLiteral("Name"), taskNameEdit_), 0, 0);
    editors->addWidget(taskNameEdit_, 1, 0);
    editors->addWidget(label(QStringLiteral("Add-ons"), taskCommentsEdit_), 0, 1);
    editors->addWidget(taskCommentsEdit_, 1, 1);
    editors->addWidget(labelledSlider(this, QStringLiteral("Importance"), taskImportanceBar_), 2,
                       0);
    editors->addWidget(labelledSlider(this, QStringLiteral("Difficulties"), taskDifficultyBar_), 2,
                       1);
    editors->addWidget(tasksCanParallel_, 3, 0);
    auto* place = new QHBoxLayout;
    place->addWidget(label(QStringLiteral("Related Place:"), jobPlaceComboBox_));
    // Stretch 1 gives the combo box the row's spare width, leaving the label at its natural size.
    place->addWidget(jobPlaceComboBox_, 1);
    editors->addLayout(place, 3, 1);
    editors->setColumnStretch(0, 1);
    editors->setColumnStretch(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tasksAddBtn_);
    buttons->addWidget(tasksChangeBtn_);
    buttons->addWidget(tasksDelBtn_);
    buttons->addStretch(1);
    buttons->addWidget(switchToTasksViewBtn_);

    auto* layout = new QVBoxLayout(this);
    // Stretch 1 lets the tree take all the height the editors and buttons leave.
    layout->addWidget(tasksEditView_, 1);
    layout->addLayout(editors);
    layout->addLayout(buttons);

    // Pending edits written by the editor itself (a save, the page left) reach the tree's
    // caption and the job list as an Update Selected would. The editor may outlive the page,
    // and the page the editor.
    editor_.setStoreListener([page = QPointer<JobTreePage>(this)](JobNode* written) {
        // The QPointer turns null once the page is destroyed, so a store after that changes
        // nothing on a dead page.
        if (!page)
            return;
        page->model_->captionChanged(written);
        emit page->jobListToRebuild();
    });

    // A page built after the tree was loaded shows it as the load would have.
    tasksEditView_->expandAll();
    refreshEditors();
}

void JobTreePage::refreshPlaces() {
    // The blocker keeps the clearing, refilling and reselecting silent to anything connected to
    // the combo box.
    const QSignalBlocker blocker(jobPlaceComboBox_);
    jobPlaceComboBox_->clear();
    for (const std::string& name : editor_.places.entries())
        jobPlaceComboBox_->addItem(QString::fromStdString(name));
    const auto selected = editor_.places.selected();
    // For example, entries A, B and C with 2 selected show C. With no selection, -1 shows an empty
    // box.
    jobPlaceComboBox_->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

void JobTreePage::refreshEditors() {
    // Besides stopping echoes, the blockers stop a value outside a slider's range from being
    // clamped by setValue and written back into the editor as the clamped value.
    const QSignalBlocker name(taskNameEdit_), comments(taskCommentsEdit_),
        parallel(tasksCanParallel_), importance(taskImportanceBar_), difficulty(taskDifficultyBar_);
    taskNameEdit_->setText(QString::fromStdString(editor_.name));
    taskCommentsEdit_->setText(QString::fromStdString(editor_.comments));
    tasksCanParallel_->setChecked(editor_.parallel);
    taskImportanceBar_->setValue(editor_.importance);
    taskDifficultyBar_->setValue(editor_.difficulty);
    refreshPlaces();
}

void JobTreePage::loadJobTree() {
    // The page is not refreshed here. The followWorkspace handler from the constructor refreshes
    // it, as it does for any load.
    workspace_.loadJobTree(clock_.now());
}

void JobTreePage::settingJobsClick() {
    // Only the combo box is rebuilt afterwards. The other editors keep what they show.
    editor_.refillPlaceChoices(workspace_.placesList().captions());
    refreshPlaces();
}

void JobTreePage::tasksEditViewClick() {
    // Edits of the job shown so far are written before another job fills the editors; when
    // they cannot be, the user stays on that job with them.
    if (!guarded(messages_, [this] { editor_.storePendingEdits(workspace_.codePage()); })) {
        // The click has already moved the selection, so putting it back keeps the view in step
        // with the editors, which still show the old job. With no job shown, the new selection
        // stays.
        if (JobNode* shown = editor_.shownJob())
            tasksEditView_->selectNode(shown);
        return;
    }
    guarded(messages_, [&] {
        // A value that cannot be shown stops the filling at its slider; what was filled
        // before it is shown all the same.
        refreshAfter([this] { editor_.showJob(tasksEditView_->selectedNode()); },
                     [this] { refreshEditors(); });
    });
}

void JobTreePage::tasksAddBtnClick() {
    guarded(messages_, [&] {
        // The views hear only of a job that is really added.
        if (editor_.name.empty())
            return;
        // Should checkName throw, guarded stops before topLevelAppended, so neither the tree nor
        // the views change.
        editor_.checkName(workspace_.codePage());
        model_->topLevelAppended(
            [this] { return editor_.addJob(workspace_.jobsDocument(), workspace_.jobTree()); });
        // The editors show whatever the core's editor holds after addJob.
        refreshEditors();
        // Emitted only when everything above returned normally. A throw skips the rebuild.
        emit jobListToRebuild();
    });
}

void JobTreePage::tasksChangeBtnClick() {
    guarded(messages_, [&] {
        // The job updated is the row selected in the view.
        JobNode* selected = tasksEditView_->selectedNode();
        if (!selected) {
            messages_.showInformation(QString::fromUtf8(JobTreeEditor::noJobToModify));
            return;
        }
        editor_.checkName(workspace_.codePage());
        editor_.updateSelected(selected);
        // Only the selected row is repainted. Its place in the tree does not change.
        model_->captionChanged(selected);
        emit jobListToRebuild();
    });
}

void JobTreePage::tasksDelBtnClick() {
    guarded(messages_, [&] {
        JobNode* selected = tasksEditView_->selectedNode();
        if (!selected) {
            messages_.showInformation(QString::fromUtf8(JobTreeEditor::noJobToDelete));
            return;
        }
        // removeNode brackets deleteSelected with the row-removal notices, so the views drop the
        // node and its subtree in step with the tree.
        model_->removeNode(selected,
                           [&] { editor_.deleteSelected(workspace_.jobTree(), selected); });
        // Reached only if the removal did not throw.
        emit jobListToRebuild();
    });
}

void JobTreePage::hideEvent(QHideEvent* event) {
    // The base handler runs first, then the store. Exceptions are caught here because they must
    // not leave a Qt event handler.
    QGroupBox::hideEvent(event);
    try {
        editor_.storePendingEdits(workspace_.codePage());
    } catch (const std::exception& e) {
        // Said once the page switch is over, not from inside it; the edits stay pending.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromUtf8(e.what())] { messages_.showError(text); },
            Qt::QueuedConnection);
    }
}

void JobTreePage::taskNameEditKeyPress() {
    // Nothing is stored here, because the editor already took the name as it was typed.
    taskCommentsEdit_->setFocus(Qt::OtherFocusReason);
}

void JobTreePage::taskCommentsEditKeyPress() {
    // Same checks as the Add button, so an empty name adds nothing. Focus then returns to the name
    // for the next job.
    tasksAddBtnClick();
    taskNameEdit_->setFocus(Qt::OtherFocusReason);
}

void JobTreePage::tasksEditViewDragDrop(JobNode* target, JobDropZone zone) {
    guarded(messages_, [&] {
        // The drag data carries no node, so the dragged job is read from the current selection.
        JobNode* dragged = tasksEditView_->selectedNode();
        if (!dragged)
            return;
        const std::optional<QModelIndex> newParent = model_->moveNode(dragged, target, zone);
        // A refused drop or one outside every zone leaves the tree and the selection as they were.
        if (!newParent)
            return;
        // The job list follows at its next rebuild, not now.
        if (newParent->isValid())
            tasksEditView_->expand(*newParent);
        tasksEditView_->selectNode(dragged);
    });
}

} // namespace kelvaro
