// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_list_page.h"

#include "core/shell/workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/jobs/job_list_model.h"
#include "ui/jobs/job_list_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

JobListPage::JobListPage(Workspace& workspace, MessageService& messages, QWidget* parent)
    : QGroupBox(QStringLiteral("Jobs"), parent), workspace_(workspace), messages_(messages) {
    setObjectName(QStringLiteral("ListTasksGroupBox"));

    // The model reads the workspace's job list in place, so any rebuild of that list has to pass
    // through model_ to keep the rows in step.
    model_ = new JobListModel(workspace_.jobList(), this);
    tasksListView_ = new JobListView(this);
    tasksListView_->setObjectName(QStringLiteral("TasksListView"));
    tasksListView_->setModel(model_);
    // The first two columns get fixed widths and the last takes the rest. Header clicks are off,
    // so the rows keep the list's own ranking.
    tasksListView_->setColumnWidth(0, 188);
    tasksListView_->setColumnWidth(1, 106);
    tasksListView_->horizontalHeader()->setStretchLastSection(true);
    tasksListView_->horizontalHeader()->setSectionsClickable(false);
    tasksListView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Turning off auto-default keeps Enter from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    switchToJobsViewBtn_ = button("SwitchToJobsViewBtn", "Switch to Settings");
    cleanUpTasksBtn_ = button("CleanUpTasksBtn", "Refresh");
    // This button gets no connection here; it is wired from outside through updateToDesktopButton.
    tasksToDeskBtn_ = button("TasksToDeskBtn", "Update To Desktop");
    connect(switchToJobsViewBtn_, &QPushButton::clicked, this, &JobListPage::switchToJobsView);
    connect(cleanUpTasksBtn_, &QPushButton::clicked, this, &JobListPage::cleanUpTasksBtnClick);

    // controls_ is kept so a selector can be inserted later. Its items are: 0 switch button, 1
    // stretch, 2 Refresh, 3 Update. Inserting at 1 puts the selector before the stretch.
    controls_ = new QHBoxLayout;
    controls_->addWidget(switchToJobsViewBtn_);
    controls_->addStretch(1);
    controls_->addWidget(cleanUpTasksBtn_);
    controls_->addWidget(tasksToDeskBtn_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tasksListView_, 1);
    layout->addLayout(controls_);
}

void JobListPage::setPlaceSelector(QWidget* selector) {
    selector->setParent(this);
    // Between "Switch to Settings" and "Refresh".
    controls_->insertWidget(1, selector);
    selector->show();
}

void JobListPage::rebuildJobList() {
    // The workspace rebuild runs inside the model's reset, so views never read the list
    // half-built.
    model_->rebuilt([this] { workspace_.rebuildJobList(); });
}

void JobListPage::cleanUpTasksBtnClick() {
    guarded(messages_, [&] {
        // LoadJobTree replaces every node the rows point at, so the rows are rebuilt even
        // when it fails part-way; rows over a vanished tree could not take a tick.
        refreshAfter(
            [this] {
                // With no loader set, Refresh only rebuilds the list. Errors from either step are
                // reported through messages_.
                if (loadJobTree_)
                    loadJobTree_();
            },
            [this] { rebuildJobList(); });
    });
}

} // namespace kelvaro
