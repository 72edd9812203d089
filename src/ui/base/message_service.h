// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <utility>

namespace kelvaro {

// Every message box and file dialog of the program goes through here, so tests can replace the
// boxes with a recorder and never block on a modal dialog.
class MessageService {
public:
    virtual ~MessageService() = default;
    // Caption "Kelvaro", error icon, OK; a full stop is appended by the usual rule.
    virtual void showError(const QString& text) = 0;
    // Caption "Kelvaro", no icon, OK.
    virtual void showInformation(const QString& text) = 0;
    // The file dialogs: the file chosen, or empty when the user cancelled.
    virtual QString chooseFileToOpen(const QString& caption, const QString& filter) = 0;
    virtual QString chooseFileToSave(const QString& caption, const QString& suggested,
                                     const QString& filter) = 0;
    // A question with named answers, caption "Kelvaro", question icon, the choices in order
    // and Cancel last; the first choice is the default and Escape cancels. It does not wait:
    // `answered` gets the index of the choice once the user makes it, and is never called
    // when the user cancels.
    virtual void ask(const QString& question, const QStringList& choices,
                     std::function<void(int choice)> answered) = 0;
};

class BoxMessageService final : public MessageService {
public:
    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    QString chooseFileToOpen(const QString& caption, const QString& filter) override;
    QString chooseFileToSave(const QString& caption, const QString& suggested,
                             const QString& filter) override;
    void ask(const QString& question, const QStringList& choices,
             std::function<void(int choice)> answered) override;

    // At the end of the session nobody may be there to answer: the open boxes are closed,
    // and every later message goes to the session's log instead.
    void silence();

private:
    bool silenced_ = false;
};

// Runs one handler; an exception is shown in the error box and never crosses the event
// loop. Returns false when the handler failed.
template <class Handler> bool guarded(MessageService& messages, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& e) {
        messages.showError(QString::fromUtf8(e.what()));
    } catch (...) {
        messages.showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace kelvaro
