// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/base/message_service.h"

#include "core/shell/error_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <iostream>

namespace kelvaro {

namespace {
// The active window may be null when none of the program's windows has focus, and the box then
// opens as a top-level window of its own.
QWidget* boxParent() {
    return QApplication::activeWindow();
}
} // namespace

// The flag is set before any box is rejected, so code that resumes after a rejected box and
// reports something else writes to stderr instead of opening a new box.
void BoxMessageService::silence() {
    silenced_ = true;
    // Each box's own event loop would otherwise keep the program from ending.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->reject();
}

void BoxMessageService::showError(const QString& text) {
    if (silenced_) {
        // The same text the box would show, with its full stop, goes to stderr behind a "Kelvaro:
        // " prefix.
        std::cerr << "Kelvaro: " << errorBoxText(text.toStdString()) << '\n';
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvaro"),
                    QString::fromStdString(errorBoxText(text.toStdString())), QMessageBox::Ok,
                    boxParent());
    // Blocks in the box's own event loop until OK is pressed or silence() rejects the box.
    box.exec();
}

void BoxMessageService::showInformation(const QString& text) {
    if (silenced_) {
        std::cerr << "Kelvaro: " << text.toStdString() << '\n';
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvaro"), text, QMessageBox::Ok,
                    boxParent());
    box.exec();
}

// A silenced dialog answers empty, just as a user who cancelled, so callers take their cancel
// path.
QString BoxMessageService::chooseFileToOpen(const QString& caption, const QString& filter) {
    return silenced_ ? QString()
                     : QFileDialog::getOpenFileName(boxParent(), caption, QString(), filter);
}

QString BoxMessageService::chooseFileToSave(const QString& caption, const QString& suggested,
                                            const QString& filter) {
    return silenced_ ? QString()
                     : QFileDialog::getSaveFileName(boxParent(), caption, suggested, filter);
}

void BoxMessageService::ask(const QString& question, const QStringList& choices,
                            std::function<void(int choice)> answered) {
    // The callback is dropped unrun, exactly as if the user had cancelled.
    if (silenced_) {
        std::cerr << "Kelvaro: left unanswered: " << question.toStdString() << '\n';
        return;
    }
    // Opened, not executed: the window goes on painting while the user thinks, and the
    // answer arrives from the event loop.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Kelvaro"), question,
                                QMessageBox::NoButton, boxParent());
    box->setObjectName(QStringLiteral("QuestionBox"));
    // The box has no owner but its parent, so it deletes itself on closing, taking the connection
    // and the captured callback with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < choices.size(); ++i) {
        // The other choices stand apart from the default one, where the platform puts an
        // act that reaches further.
        QPushButton* button = box->addButton(choices[i], i == 0 ? QMessageBox::AcceptRole
                                                                : QMessageBox::DestructiveRole);
        button->setObjectName(QStringLiteral("ChoiceButton%1").arg(i));
        buttons << button;
    }
    // Cancel is added last and is left out of `buttons`, so clicking it or pressing Escape finds
    // no index.
    box->setEscapeButton(box->addButton(QMessageBox::Cancel));
    if (!buttons.isEmpty())
        box->setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, answered = std::move(answered)](QAbstractButton* clicked) {
                         // With choices {"Save", "Discard"}, a click on Discard gives 1; Cancel
                         // gives -1, so `answered` is not called.
                         if (const auto choice = buttons.indexOf(clicked); choice >= 0)
                             answered(int(choice));
                     });
    // Window-modal and returns at once; the answer comes later through buttonClicked.
    box->open();
}

} // namespace kelvaro
