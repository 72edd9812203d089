// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/base/message_service.h"

#include <QStringList>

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
