// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_service.h"

#include "core/shell/error_text.h"

namespace kelvaro {

void RecordingMessageService::showError(const QString& text) {
    errors << QString::fromStdString(errorBoxText(text.toStdString()));
}

void RecordingMessageService::showInformation(const QString& text) {
    informations << text;
}

QString RecordingMessageService::chooseFileToOpen(const QString& caption, const QString&) {
    fileDialogs << caption;
    return nextFile;
}

QString RecordingMessageService::chooseFileToSave(const QString& caption, const QString&,
                                                  const QString&) {
    fileDialogs << caption;
    return nextFile;
}

} // namespace kelvaro
