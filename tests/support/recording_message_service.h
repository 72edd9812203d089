// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/base/message_service.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace kelvaro {

// Keeps every box a test makes the program show, and answers none: no test blocks on a box.
class RecordingMessageService final : public MessageService {
public:
    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    // Answers with nextFile (empty: cancelled) and notes the caption.
    QString chooseFileToOpen(const QString& caption, const QString& filter) override;
    QString chooseFileToSave(const QString& caption, const QString& suggested,
                             const QString& filter) override;
    // Notes the question and answers with the first of nextAnswers, taken off the list; with
    // none left, or std::nullopt, the question is cancelled. Like a box, it answers after ask
    // has returned, from the event loop: a test lets the events run before looking at what
    // the answer did, and a caller that kept only references to its own stack fails here as
    // it would for a person.
    void ask(const QString& question, const QStringList& choices,
             std::function<void(int choice)> answered) override;
    struct Question {
        QString text;
        QStringList choices;
    };
    QList<std::optional<int>> nextAnswers;
    QList<Question> questions; // in order
    QString nextFile;
    QStringList fileDialogs; // captions, in order
    QStringList errors;      // as shown, full stop included
    QStringList informations;
    void clear() {
        errors.clear();
        informations.clear();
    }
};

} // namespace kelvaro
