// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_service.h"

#include "core/shell/error_text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

namespace kelvaro {

void RecordingMessageService::showError(const QString& text) {
    // Stored as errorBoxText renders the text, so a test compares what the box would say.
    errors << QString::fromStdString(errorBoxText(text.toStdString()));
}

void RecordingMessageService::showInformation(const QString& text) {
    informations << text;
}

QString RecordingMessageService::chooseFileToOpen(const QString& caption, const QString&) {
    fileDialogs << caption;
    // The same nextFile answers every open and save dialog until the test changes it.
    return nextFile;
}

QString RecordingMessageService::chooseFileToSave(const QString& caption, const QString&,
                                                  const QString&) {
    fileDialogs << caption;
    return nextFile;
}

void RecordingMessageService::ask(const QString& question, const QStringList& choices,
                                  std::function<void(int choice)> answered) {
    questions << Question{question, choices};
    // An empty list and a std::nullopt entry both cancel, and answered is never called.
    const std::optional<int> answer =
        nextAnswers.isEmpty() ? std::nullopt : nextAnswers.takeFirst();
    if (!answer)
        return;
    // An answer outside the choices stops the whole test run rather than calling back with an
    // index the caller cannot use.
    if (*answer < 0 || *answer >= choices.size())
        qFatal("The test answers choice %d of a question with %d", *answer, int(choices.size()));
    // Queued on the application object, the call runs only when the event loop next processes
    // events, after ask has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [answered = std::move(answered), choice = *answer] { answered(choice); },
        Qt::QueuedConnection);
}

} // namespace kelvaro
