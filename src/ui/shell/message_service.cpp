/*
 * Shows modal boxes titled Kelvaro over whichever window is active: errors get a critical icon and
 * pass through errorBoxText first, while information is shown unchanged and without an icon.
 */
#include "ui/shell/message_service.h"

#include "core/shell/error_text.h"

#include <QApplication>
#include <QMessageBox>

namespace kelvaro {

namespace {
// Null when no window of the application is active, so the box then has no parent.
QWidget* boxParent() { return QApplication::activeWindow(); }
} // namespace

void BoxMessageService::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvaro"),
                    QString::fromStdString(errorBoxText(text.toStdString())), QMessageBox::Ok,
                    boxParent());
    box.exec();
}

void BoxMessageService::showInformation(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvaro"), text, QMessageBox::Ok,
                    boxParent());
    box.exec();
}

} // namespace kelvaro
