// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

namespace kelvaro {

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;
    static const QUrl supportMail;
    static const QUrl forumPage;

    // The dialog never opens a link itself: each activated link label calls openUrl with that
    // link's URL.
    AboutDialog(UrlOpener openUrl, QWidget* parent);
};

} // namespace kelvaro
