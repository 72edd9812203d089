// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

const QUrl AboutDialog::supportMail(QStringLiteral("mailto:support@kelvaro.example.org"));
const QUrl AboutDialog::forumPage(QStringLiteral("https://forum.kelvaro.example.org/"));

namespace {

// Activating the link calls openUrl with target instead of letting the label open it, so the
// dialog's opener decides how every link is followed.
QLabel* linkLabel(const QString& name, const QString& text, const QUrl& target,
                  const AboutDialog::UrlOpener& openUrl, QWidget* parent) {
    // Both the address and the shown text are HTML-escaped, so a quote or angle bracket in either
    // cannot break the anchor markup.
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%2</a>")
                                 .arg(target.toString().toHtmlEscaped(), text.toHtmlEscaped()),
                             parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    // The lambda holds its own copies of openUrl and target and ignores the activated href; with
    // parent as context, the connection ends when the dialog is destroyed.
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [openUrl, target](const QString&) { openUrl(target); });
    return label;
}

} // namespace

// CustomizeWindowHint with only the title hint gives a title bar without the default title-bar
// buttons, and the dialog stays above other windows.
AboutDialog::AboutDialog(UrlOpener openUrl, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Kelvaro"));
    setFixedSize(377, 148);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Kelvaro 2.0"), this);
    title->setObjectName(QStringLiteral("Label3"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Comic Sans MS"));
    titleFont.setStyleHint(QFont::Decorative);
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(
        linkLabel(QStringLiteral("Label2"), QStringLiteral("Contact the Author"), supportMail, openUrl, this));
    layout->addWidget(
        linkLabel(QStringLiteral("Label1"), QStringLiteral("Visit Kelvaro's Forum"), forumPage, openUrl, this));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // As the default button, OK is pressed by Enter, which accepts the dialog and ends a running
    // exec().
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

} // namespace kelvaro
