// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/trivia/trivia_page.h"

#include "core/base/clock.h"
#include "core/shell/workspace.h"
#include "core/text/encodable.h"
#include "core/trivia/trivia_list.h"
#include "ui/base/follow_workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/lists/row_list_view.h"
#include "ui/trivia/trivia_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

// The page holds no trivia of its own: list_ is the workspace's list, and the model and view built
// here read and edit that list in place.
TriviaPage::TriviaPage(Workspace& workspace, MessageService& messages, const Clock& clock,
                       QWidget* parent)
    : QGroupBox(QStringLiteral("Trivia"), parent), workspace_(workspace), list_(workspace.trivia()),
      messages_(messages), clock_(clock) {
    setObjectName(QStringLiteral("ListTodoGroupBox"));

    // Parented to the page, so Qt deletes the model with it.
    model_ = new TriviaModel(list_, this);
    todoListView_ = new RowListView(this);
    todoListView_->setObjectName(QStringLiteral("TodoListView"));
    todoListView_->horizontalHeader()->hide();
    todoListView_->horizontalHeader()->setStretchLastSection(true);
    todoListView_->setRowDragButton(Qt::LeftButton);
    // Rows are dragged with the left button and dropped back into this view. The model accepts
    // only its own row type, so a drop reorders this list and emits rowsMoved.
    todoListView_->setAcceptsRowDrops(true);
    todoListView_->setModel(model_);
    // A row dropped in the list reorders it through the model; the essay follows.
    connect(model_, &QAbstractItemModel::rowsMoved, this, &TriviaPage::triviaChanged);
    // Whoever loads or commits the trivia, the rows show the list as it is after.
    followWorkspace(this, workspace_.views(), WorkspacePart::Trivia,
                    [this](const WorkspaceViews::Change& apply) {
                        refreshAfter(apply, [this] { refreshRows(); });
                    });

    auto* newTodoLabel = new QLabel(QStringLiteral("New To Dos:"), this);
    newTodo_ = new QLineEdit(this);
    newTodo_->setObjectName(QStringLiteral("NewTodo"));
    newTodoLabel->setBuddy(newTodo_);
    // Return in the entry field does what Add does.
    connect(newTodo_, &QLineEdit::returnPressed, this, &TriviaPage::saveTodoButtonClick);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Return in the entry field is handled only by returnPressed and
        // does not also click one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    saveTodoButton_ = button("SaveTodoButton", "Add");
    deleteTodo_ = button("DeleteTodo", "Delete");
    cleanUpTodoBtn_ = button("CleanUpTodoBtn", "Clean Up");
    // Left unconnected here; the essay controller reaches it through updateToDesktopButton().
    updateToDesktop_ = button("UpdateToDesktop", "Update to Desktop");
    connect(saveTodoButton_, &QPushButton::clicked, this, &TriviaPage::saveTodoButtonClick);
    connect(deleteTodo_, &QPushButton::clicked, this, &TriviaPage::deleteTodoClick);
    connect(cleanUpTodoBtn_, &QPushButton::clicked, this, &TriviaPage::cleanUpTodoBtnClick);

    auto* entry = new QHBoxLayout;
    entry->addWidget(newTodoLabel);
    entry->addWidget(newTodo_, 1);
    entry->addWidget(saveTodoButton_);

    auto* actions = new QHBoxLayout;
    actions->addWidget(deleteTodo_);
    actions->addWidget(cleanUpTodoBtn_);
    actions->addStretch(1);
    actions->addWidget(updateToDesktop_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(todoListView_, 1);
    layout->addLayout(entry);
    layout->addLayout(actions);
}

// The model compares the list with the rows it last showed. Kept rows stay where they are, so
// their selection survives.
void TriviaPage::refreshRows() {
    model_->refresh();
}

void TriviaPage::loadTrivia() {
    workspace_.loadTrivia();
}

void TriviaPage::commitTrivia() {
    // The commit is stamped with the injected clock's time. If it throws, triviaChanged is not
    // emitted and the error goes to the caller's guard.
    workspace_.commitTrivia(clock_.now());
    emit triviaChanged();
}

void TriviaPage::saveTodoButtonClick() {
    guarded(messages_, [&] {
        const std::string text = newTodo_->text().toStdString();
        // Refused here, with the text kept for the user to change, rather than failing
        // every later save of the list.
        checkEncodable(text, workspace_.codePage());
        switch (model_->add(text)) {
        case AddOutcome::Added:
            newTodo_->clear();
            break;
        // On a duplicate the text stays in the field so the user can edit it.
        case AddOutcome::Duplicate:
            messages_.showInformation(QStringLiteral("Events already exists!"));
            break;
        case AddOutcome::Empty:
            break;
        }
        // Every press commits, whatever happened to the text.
        commitTrivia();
    });
}

void TriviaPage::deleteTodoClick() {
    guarded(messages_, [&] {
        // Only the first selected row is removed, even when several are selected.
        const QModelIndexList selected = todoListView_->selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            // Removing the current row would make the view select the next one; a deleted
            // row leaves no row selected.
            todoListView_->selectionModel()->clearCurrentIndex();
            model_->removeRow(selected.first().row());
            emit triviaChanged();
        }
        // The entry field is cleared even when no row was selected.
        newTodo_->clear();
    });
}

void TriviaPage::cleanUpTodoBtnClick() {
    // Clean Up is only a commit. The guard hands any error to the message service.
    guarded(messages_, [&] { commitTrivia(); });
}

} // namespace kelvaro
