// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace kelvaro {

class Clock;
class MessageService;
class RowListView;
class TriviaList;
class TriviaModel;
class Workspace;

// The page "Trivia": a view of the trivia list with the controls that add, delete and
// commit rows. The list stays the one copy of the data.
class TriviaPage final : public QGroupBox {
    Q_OBJECT
public:
    TriviaPage(Workspace& workspace, MessageService& messages, const Clock& clock,
               QWidget* parent = nullptr);

    // LoadTrivia and CommitTrivia on the list and its files; errors are thrown to the
    // caller's guard, and the rows shown follow the list in every case.
    void loadTrivia();
    void commitTrivia();

    // Shows the list as it is now.
    void refreshRows();

    // The essay controller connects this button to its apply action.
    QPushButton* updateToDesktopButton() const { return updateToDesktop_; }
    RowListView* todoListView() const { return todoListView_; }

public slots:
    void saveTodoButtonClick();
    void deleteTodoClick();
    void cleanUpTodoBtnClick();

signals:
    // After every commit, delete and move, for whoever shows the rows elsewhere.
    void triviaChanged();

private:
    Workspace& workspace_;
    TriviaList& list_;
    MessageService& messages_;
    const Clock& clock_;

    TriviaModel* model_ = nullptr;
    RowListView* todoListView_ = nullptr;
    QLineEdit* newTodo_ = nullptr;
    QPushButton* saveTodoButton_ = nullptr;
    QPushButton* deleteTodo_ = nullptr;
    QPushButton* cleanUpTodoBtn_ = nullptr;
    QPushButton* updateToDesktop_ = nullptr;
};

} // namespace kelvaro
