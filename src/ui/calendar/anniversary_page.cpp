// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/anniversary_page.h"

#include "core/calendar/anniversary_list.h"
#include "core/text/strings.h"
#include "ui/base/message_service.h"
#include "ui/calendar/anniversary_model.h"
#include "ui/lists/row_list_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// A small sun for solar rows, a crescent for lunar ones.
QPixmap drawRowImage(int index) {
    // A 16-by-16 transparent image, matching the icon size set on the view.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (index == AnniversaryPage::solarImage) {
        painter.setPen(QPen(QColor(230, 140, 0), 1.5));
        // Eight rays, 45 degrees apart, each running from radius 5 to 7.5 around the centre (8,
        // 8). save and restore make each rotation start from the unrotated painter.
        for (int ray = 0; ray < 8; ++ray) {
            painter.save();
            painter.translate(8, 8);
            painter.rotate(45.0 * ray);
            painter.drawLine(QPointF(0, 5), QPointF(0, 7.5));
            painter.restore();
        }
        painter.setBrush(QColor(255, 200, 0));
        // The disc's radius of 3.8 stays inside the rays' inner end at 5, so a gap is left between
        // the disc and the rays.
        painter.drawEllipse(QPointF(8, 8), 3.8, 3.8);
    } else {
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 6.5, 6.5);
        QPainterPath bite;
        // A circle of radius 6 set up and to the right is cut out of the 6.5 disc, leaving a
        // crescent on the lower left.
        bite.addEllipse(QPointF(11.5, 6), 6, 6);
        painter.setPen(QPen(QColor(70, 90, 160), 1));
        painter.setBrush(QColor(250, 235, 150));
        painter.drawPath(disc.subtracted(bite));
    }
    return pixmap;
}

} // namespace

AnniversaryPage::AnniversaryPage(AnniversaryList& list, const CodePage& codePage,
                                 MessageService& messages, QWidget* parent)
    : QGroupBox(QStringLiteral("Setting Calendar"), parent), list_(list), codePage_(codePage),
      messages_(messages) {
    setObjectName(QStringLiteral("EditAnuGroupBox"));

    model_ = new AnniversaryModel(list_, this);
    anuEditView_ = new RowListView(this);
    anuEditView_->setObjectName(QStringLiteral("AnuEditView"));
    anuEditView_->setModel(model_);
    // Calendar gets 80 pixels and Date gets 70. Events stretches to fill the rest.
    anuEditView_->setColumnWidth(0, 80);
    anuEditView_->setColumnWidth(1, 70);
    // "Events" takes the rest of the row (575 pixels on a page of full width).
    anuEditView_->horizontalHeader()->setStretchLastSection(true);
    anuEditView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    anuEditView_->horizontalHeader()->setSectionsClickable(false);
    anuEditView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    anuEditView_->verticalHeader()->setDefaultSectionSize(20);
    anuEditView_->setIconSize(QSize(16, 16));

    auto* anuNameLabel = new QLabel(QStringLiteral("Name:"), this);
    anuNameLabel->setObjectName(QStringLiteral("AnuNameLabel"));
    anuNameEdit_ = new QLineEdit(this);
    anuNameEdit_->setObjectName(QStringLiteral("AnuNameEdit"));
    anuNameLabel->setBuddy(anuNameEdit_);

    auto* radioGroup = new QGroupBox(QStringLiteral("Calendar Selection"), this);
    radioGroup->setObjectName(QStringLiteral("RadioGroup1"));
    anuUseSolaris_ = new QRadioButton(QStringLiteral("Solar"), radioGroup);
    anuUseSolaris_->setObjectName(QStringLiteral("AnuUseSolaris"));
    // Solar is checked at the start, and month and day start at index 0. So the first draft is
    // solar, on 1/1, with an empty name.
    anuUseSolaris_->setChecked(true);
    anuUseLunar_ = new QRadioButton(QStringLiteral("Lunar"), radioGroup);
    anuUseLunar_->setObjectName(QStringLiteral("AnuUseLunar"));
    auto* radioLayout = new QHBoxLayout(radioGroup);
    radioLayout->addWidget(anuUseSolaris_);
    radioLayout->addWidget(anuUseLunar_);

    auto* monthLabel = new QLabel(QStringLiteral("Month"), this);
    monthLabel->setObjectName(QStringLiteral("AnuFromMonthLabel"));
    anuFromMonthCB_ = new QComboBox(this);
    anuFromMonthCB_->setObjectName(QStringLiteral("AnuFromMonthCB"));
    // Item index i stands for month i + 1 (see takeDraft). No item depends on the month, so a day
    // such as 31 can be chosen for any month.
    for (int month = 1; month <= 12; ++month) {
        anuFromMonthCB_->addItem(QString::number(month));
    }
    anuFromMonthCB_->setCurrentIndex(0);
    monthLabel->setBuddy(anuFromMonthCB_);

    auto* dayLabel = new QLabel(QStringLiteral("Day"), this);
    dayLabel->setObjectName(QStringLiteral("AnuFromDayLabel"));
    anuFromDayCB_ = new QComboBox(this);
    anuFromDayCB_->setObjectName(QStringLiteral("AnuFromDayCB"));
    for (int day = 1; day <= 31; ++day) {
        anuFromDayCB_->addItem(QString::number(day));
    }
    anuFromDayCB_->setCurrentIndex(0);
    dayLabel->setBuddy(anuFromDayCB_);

    addAnuBtn_ = new QPushButton(QStringLiteral("Add"), this);
    addAnuBtn_->setObjectName(QStringLiteral("AddAnuBtn"));
    deleteAnuBtn_ = new QPushButton(QStringLiteral("Delete"), this);
    deleteAnuBtn_->setObjectName(QStringLiteral("DeleteAnuBtn"));

    auto* controls = new QGridLayout;
    controls->addWidget(anuNameLabel, 0, 0);
    // The name field spans columns 1 to 6, and the radio group spans rows 1 and 2. The stretch on
    // column 6 keeps the combo boxes and buttons packed to the left.
    controls->addWidget(anuNameEdit_, 0, 1, 1, 6);
    controls->addWidget(radioGroup, 1, 0, 2, 2);
    controls->addWidget(monthLabel, 1, 2);
    controls->addWidget(anuFromMonthCB_, 2, 2);
    controls->addWidget(dayLabel, 1, 3);
    controls->addWidget(anuFromDayCB_, 2, 3);
    controls->addWidget(addAnuBtn_, 2, 4);
    controls->addWidget(deleteAnuBtn_, 2, 5);
    controls->setColumnStretch(6, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(anuEditView_, 1);
    layout->addLayout(controls);

    connect(addAnuBtn_, &QPushButton::clicked, this, &AnniversaryPage::addAnuBtnClick);
    // Pressing Enter in the name field adds the entry, just as the Add button does.
    connect(anuNameEdit_, &QLineEdit::returnPressed, this, &AnniversaryPage::addAnuBtnClick);
    connect(deleteAnuBtn_, &QPushButton::clicked, this, &AnniversaryPage::deleteAnuBtnClick);

    // What is being entered lives in the list's draft, so that a save finds a name typed and
    // not added yet.
    connect(anuNameEdit_, &QLineEdit::textEdited, this, [this] { takeDraft(true); });
    // Only textEdited, which fires for typing and not for setText, marks the name as typed. Every
    // other control passes false.
    connect(anuUseSolaris_, &QRadioButton::toggled, this, [this] { takeDraft(false); });
    connect(anuFromMonthCB_, &QComboBox::currentIndexChanged, this, [this] { takeDraft(false); });
    connect(anuFromDayCB_, &QComboBox::currentIndexChanged, this, [this] { takeDraft(false); });
    // A draft a save added is shown, and the reminders follow it. The list may outlive the
    // page, and the page the list.
    list_.setDraftListener([page = QPointer<AnniversaryPage>(this)] {
        if (!page)
            return;
        page->refillRows();
        emit page->anniversariesChanged();
    });
    // Puts the default controls into the draft before anything has been edited.
    takeDraft(false);

    refillRows();
}

void AnniversaryPage::takeDraft(bool nameTyped) {
    // Combo indices are zero-based. For example, month index 11 becomes 12.
    list_.setDraft(AnuListData{anuUseSolaris_->isChecked(), anuFromMonthCB_->currentIndex() + 1,
                               anuFromDayCB_->currentIndex() + 1,
                               anuNameEdit_->text().toStdString()},
                   nameTyped);
}

void AnniversaryPage::appendDraft() {
    // The model is told first so the views get the new row. The list then learns the draft went
    // in, and only after that are listeners told.
    model_->append(list_.draft());
    list_.draftAdded();
    emit anniversariesChanged();
}

void AnniversaryPage::hideEvent(QHideEvent* event) {
    QGroupBox::hideEvent(event);
    // Only a draft with something pending is added when the page hides, so leaving the page keeps
    // a name that was typed but not yet added.
    if (!list_.hasPendingDraft())
        return;
    try {
        // If checkDraft throws, appendDraft is skipped and nothing is added.
        list_.checkDraft(codePage_);
        appendDraft();
    } catch (const std::exception& e) {
        // Said once the page switch is over, not from inside it; the name stays in its field.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromUtf8(e.what())] { messages_.showError(text); },
            Qt::QueuedConnection);
    }
}

QString AnniversaryPage::dateText(int month, int day) {
    // Each number is padded to two characters with spaces. For example, month 3, day 7 gives " 3/
    // 7".
    return QString::asprintf("%2d/%2d", month, day);
}

QIcon AnniversaryPage::rowImage(int index) {
    // Function-local statics are drawn on the first call only. Any index other than solarImage
    // gets the lunar icon.
    static const QIcon solar(drawRowImage(solarImage));
    static const QIcon lunar(drawRowImage(lunarImage));
    return index == solarImage ? solar : lunar;
}

void AnniversaryPage::refillRows() {
    model_->reload();
}

void AnniversaryPage::addAnuBtnClick() {
    // Runs addAnniversary inside guarded with the page's message service.
    guarded(messages_, [&] { addAnniversary(); });
}

void AnniversaryPage::addAnniversary() {
    // Reads the controls again so the check sees their current values, even when no change signal
    // has fired.
    takeDraft(false);
    // A name that is empty after trimming is refused before checkDraft, and the focus goes back to
    // the field.
    if (trimView(list_.draft().name).empty()) {
        messages_.showError(QString::fromUtf8(AnniversaryList::emptyName));
        anuNameEdit_->setFocus();
        return;
    }
    list_.checkDraft(codePage_);
    appendDraft();
}

void AnniversaryPage::deleteAnuBtnClick() {
    guarded(messages_, [&] {
        // Only the first selected row is deleted.
        const QModelIndexList selected = anuEditView_->selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            // The selection stays at the deleted row's place, on the row that follows it;
            // after the last row nothing is selected.
            const int row = selected.first().row();
            model_->removeRow(row);
            // For example, in 3 rows, deleting row 2 leaves rowCount 2, so 2 >= 2 clears the
            // selection. Deleting row 0 keeps index 0, which now holds the former row 1.
            if (row >= model_->rowCount()) {
                anuEditView_->clearSelection();
                anuEditView_->setCurrentIndex({});
            }
        }
        // This is emitted even when no row was selected.
        emit anniversariesChanged();
    });
}

} // namespace kelvaro
