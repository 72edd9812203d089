// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/base/message_service.h"

#include "core/shell/error_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <iostream>

namespace kelvaro {

namespace {
QWidget* boxParent() {
    return QApplication::activeWindow();
}
} // namespace

void BoxMessageService::silence() {
    silenced_ = true;
    // Each box's own event loop would otherwise keep the program from ending.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->reject();
}

void BoxMessageService::showError(const QString& text) {
    if (silenced_) {
        std::cerr << "Kelvaro: " << errorBoxText(text.toStdString()) << '\n';
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvaro"),
                    QString::fromStdString(errorBoxText(text.toStdString())), QMessageBox::Ok,
                    boxParent());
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

QString BoxMessageService::chooseFileToOpen(const QString& caption, const QString& filter) {
    return silenced_ ? QString()
                     : QFileDialog::getOpenFileName(boxParent(), caption, QString(), filter);
}

QString BoxMessageService::chooseFileToSave(const QString& caption, const QString& suggested,
                                            const QString& filter) {
    return silenced_ ? QString()
                     : QFileDialog::getSaveFileName(boxParent(), caption, suggested, filter);
}

} // namespace kelvaro
