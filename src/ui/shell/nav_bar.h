// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>

class QToolButton;
class QWidget;

namespace kelvaro {

// The navigation bar: groups with a header that collapses them, and items that lead to the
// pages. Every group has an expanded and a collapsed picture (its large image index and the
// one after it); an item's small image index marks the current page.
class NavBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int currentItemImage = 13;
    static constexpr int plainItemImage = 0;

    explicit NavBar(QWidget* parent = nullptr);

    // Sets every item's small image index to 0, then that of `item` to 13.
    void highlightNavItem(const QString& item);
    int smallImageIndex(const QString& item) const;
    int largeImageIndex(const QString& group) const;
    bool isCollapsed(const QString& group) const;
    void setCollapsed(const QString& group, bool collapsed);
    QStringList itemNames() const;

signals:
    void itemClicked(const QString& item);

private:
    // Each picture is read once: the buttons share one icon, instead of reading its files
    // again at every highlight.
    QIcon picture(const QString& name);

    struct Group {
        QToolButton* header = nullptr;
        QWidget* items = nullptr;
        int largeImageIndex = 0;
        bool collapsed = false;
    };
    struct Item {
        QToolButton* button = nullptr;
        int smallImageIndex = plainItemImage;
    };

    void addGroup(const QString& name, const QString& caption, int largeImage, bool asIcons,
                  const QList<QPair<QString, QString>>& items);
    void setSmallImage(Item& item, int index);

    QMap<QString, Group> groups_;
    QMap<QString, Item> items_;
    QStringList itemOrder_;
    QHash<QString, QIcon> pictures_;
};

} // namespace kelvaro
