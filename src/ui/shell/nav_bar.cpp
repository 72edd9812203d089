// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/nav_bar.h"

#include "ui/shell/icons/drawn_icon.h"

#include <QHash>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

NavBar::NavBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("dxNavBar1"));
    setFrameShape(QFrame::StyledPanel);
    // The window's typewriter face is for the pages; the bar reads better in the UI face.
    QFont face(QStringLiteral("Sans Serif"));
    // The family name may match no installed font; the style hint still lets font matching fall
    // back to a sans-serif face.
    face.setStyleHint(QFont::SansSerif);
    face.setPointSize(9);
    setFont(face);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    // Large image indices step by two because collapsing a group shows its index plus one. With
    // asIcons set, the To Do and Helps items become 32-pixel icons with text under them instead of
    // an indented list.
    addGroup(QStringLiteral("TodaysTasks"), QStringLiteral("To Do"), 0, true,
             {{QStringLiteral("Todos"), QStringLiteral("Trivia")},
              {QStringLiteral("Schedules"), QStringLiteral("Schedules")},
              {QStringLiteral("Tasks"), QStringLiteral("Jobs")},
              {QStringLiteral("AnuRemind"), QStringLiteral("Diary Keeping")}});
    addGroup(QStringLiteral("Settings"), QStringLiteral("Settings"), 2, false,
             {{QStringLiteral("SettingSchedule"), QStringLiteral("Setting Schedules")},
              {QStringLiteral("SettingJobs"), QStringLiteral("Setting Jobs")},
              {QStringLiteral("SettingAnu"), QStringLiteral("Setting Calendar")},
              {QStringLiteral("SettingPlaces"), QStringLiteral("Setting Places")}});
    addGroup(QStringLiteral("Reviews"), QStringLiteral("Reviews"), 4, false,
             {{QStringLiteral("TodayReview"), QStringLiteral("Today")},
              {QStringLiteral("PastReview"), QStringLiteral("Recently")}});
    addGroup(QStringLiteral("Helps"), QStringLiteral("Helps"), 6, true,
             {{QStringLiteral("HelpFile"), QStringLiteral("Help")}});
    // The stretch keeps the groups packed at the top, including when a collapsed group hides its
    // items.
    layout->addStretch(1);

    // Until the first navigation "Trivia" keeps its own starting picture.
    setSmallImage(items_[QStringLiteral("Todos")], 14);
}

void NavBar::addGroup(const QString& name, const QString& caption, int largeImage, bool asIcons,
                      const QList<QPair<QString, QString>>& items) {
    // The cast relies on the constructor having set a QVBoxLayout on the bar before any group is
    // added.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    Group group;
    group.largeImageIndex = largeImage;
    group.header = new QToolButton(this);
    group.header->setObjectName(name);
    group.header->setText(caption);
    group.header->setIcon(picture(QStringLiteral("nav-group-%1").arg(largeImage)));
    group.header->setIconSize(QSize(28, 28));
    group.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group.header->setAutoRaise(true);
    group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = group.header->font();
    bold.setBold(true);
    group.header->setFont(bold);
    outer->addWidget(group.header);

    group.items = new QWidget(this);
    auto* itemLayout = new QVBoxLayout(group.items);
    // List-style groups indent their items by 12 pixels and set them tight; icon groups are flush
    // with 4 pixels between items.
    itemLayout->setContentsMargins(asIcons ? 0 : 12, 0, 0, 4);
    itemLayout->setSpacing(asIcons ? 4 : 0);
    for (const auto& [itemName, itemCaption] : items) {
        auto* button = new QToolButton(group.items);
        button->setObjectName(itemName);
        button->setText(itemCaption);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolButtonStyle(asIcons ? Qt::ToolButtonTextUnderIcon
                                           : Qt::ToolButtonTextBesideIcon);
        button->setIconSize(asIcons ? QSize(32, 32) : QSize(16, 16));
        itemLayout->addWidget(button);
        // itemName is captured by value, so each button keeps emitting its own name after the loop
        // moves on.
        connect(button, &QToolButton::clicked, this,
                [this, itemName] { emit itemClicked(itemName); });
        Item item{button, plainItemImage};
        setSmallImage(item, plainItemImage);
        // A repeated name would replace the earlier entry here but still appear twice in
        // itemOrder_.
        items_.insert(itemName, item);
        itemOrder_ << itemName;
    }
    outer->addWidget(group.items);
    groups_.insert(name, group);
    // name is captured by value, and the group is already in groups_, so operator[] finds it
    // rather than inserting a new one.
    connect(group.header, &QToolButton::clicked, this,
            [this, name] { setCollapsed(name, !groups_[name].collapsed); });
}

void NavBar::setSmallImage(Item& item, int index) {
    item.smallImageIndex = index;
    item.button->setIcon(picture(QStringLiteral("nav-item-%1").arg(index)));
}

void NavBar::highlightNavItem(const QString& item) {
    // Every item is reset before one is marked, so at most one item shows the current picture; a
    // name that is not found leaves them all plain.
    for (auto& each : items_)
        setSmallImage(each, plainItemImage);
    if (auto found = items_.find(item); found != items_.end())
        setSmallImage(*found, currentItemImage);
}

int NavBar::smallImageIndex(const QString& item) const {
    // QMap::value gives a default Item for an unknown name, so this returns plainItemImage (0)
    // rather than failing; the lookups below likewise give 0 and false.
    return items_.value(item).smallImageIndex;
}

int NavBar::largeImageIndex(const QString& group) const {
    return groups_.value(group).largeImageIndex;
}

bool NavBar::isCollapsed(const QString& group) const {
    return groups_.value(group).collapsed;
}

void NavBar::setCollapsed(const QString& name, bool collapsed) {
    auto found = groups_.find(name);
    // The guard keeps the index from drifting. For example, a group at 2 goes to 3 when collapsed
    // and back to 2 when expanded; without the guard, collapsing it twice would reach 4.
    if (found == groups_.end() || found->collapsed == collapsed)
        return;
    found->collapsed = collapsed;
    found->largeImageIndex += collapsed ? 1 : -1;
    found->header->setIcon(picture(QStringLiteral("nav-group-%1").arg(found->largeImageIndex)));
    found->items->setVisible(!collapsed);
}

QStringList NavBar::itemNames() const {
    // Unlike items_, whose QMap orders names by key, this list keeps the order the buttons were
    // added in.
    return itemOrder_;
}

QIcon NavBar::picture(const QString& name) {
    auto found = pictures_.constFind(name);
    // drawnIcon runs only on the first request for a name; later highlights are served from the
    // cache.
    if (found == pictures_.constEnd())
        found = pictures_.insert(name, drawnIcon(name));
    return *found;
}

} // namespace kelvaro
