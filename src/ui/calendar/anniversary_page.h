// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QIcon>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvaro {

class AnniversaryList;
class CodePage;
class AnniversaryModel;
class RowListView;
class MessageService;

// The page "Setting Calendar": a view of the anniversary list with the controls that add
// and delete anniversaries. The list stays the one copy of the data; the rows shown are read
// from it through a model.
class AnniversaryPage final : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int solarImage = 0;
    static constexpr int lunarImage = 1;

    // Names are refused when the code page of the data files cannot hold them.
    AnniversaryPage(AnniversaryList& list, const CodePage& codePage, MessageService& messages,
                    QWidget* parent = nullptr);

    // Shows the list as it is now; the start-up calls it after loading the file.
    void refillRows();

    // The date column's text: month and day, each padded to two characters with spaces.
    static QString dateText(int month, int day);
    static QIcon rowImage(int index);

signals:
    // After every Add and Delete, so that the owner refreshes the reminder lines.
    void anniversariesChanged();

public slots:
    void addAnuBtnClick();
    void deleteAnuBtnClick();

protected:
    // Leaving the page (another page, the window hidden) adds a name typed and not added yet.
    void hideEvent(QHideEvent* event) override;

private:
    void addAnniversary();
    // The controls into the list's draft; `nameTyped` when the user typed in the name.
    void takeDraft(bool nameTyped);
    // Appends the draft through the model and tells the owner.
    void appendDraft();

    AnniversaryList& list_;
    const CodePage& codePage_;
    MessageService& messages_;

    AnniversaryModel* model_ = nullptr;
    RowListView* anuEditView_ = nullptr;
    QLineEdit* anuNameEdit_ = nullptr;
    QRadioButton* anuUseSolaris_ = nullptr;
    QRadioButton* anuUseLunar_ = nullptr;
    QComboBox* anuFromMonthCB_ = nullptr;
    QComboBox* anuFromDayCB_ = nullptr;
    QPushButton* addAnuBtn_ = nullptr;
    QPushButton* deleteAnuBtn_ = nullptr;
};

} // namespace kelvaro
