// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/caldav/calendar_sync_dialog.h"

#include "core/base/error.h"
#include "core/caldav/caldav_client.h"
#include "core/caldav/http_steps.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro {

// One connection test: the driver works on `steps` and `transport`, and because members are
// destroyed in reverse order, the driver goes before the two it uses.
struct CalendarSyncDialog::Test {
    std::unique_ptr<HttpTransport> transport;
    std::optional<HttpSteps<CalendarCollection>> steps;
    std::unique_ptr<StepDriver> driver;
};

// Only the builder of transports is kept, so each test gets a new transport made with the fields'
// credentials at that moment.
CalendarSyncDialog::CalendarSyncDialog(const QString& url, const QString& user,
                                       const QString& password, TransportFor transportFor,
                                       QWidget* parent)
    : QDialog(parent), transportFor_(std::move(transportFor)) {
    setObjectName(QStringLiteral("CalendarSyncDialog"));
    setWindowTitle(QStringLiteral("Calendar Sync"));
    url_ = new QLineEdit(url);
    url_->setObjectName(QStringLiteral("CalDavUrlEdit"));
    url_->setPlaceholderText(QStringLiteral("https://example.com/calendars/me/personal/"));
    user_ = new QLineEdit(user);
    user_->setObjectName(QStringLiteral("CalDavUserEdit"));
    password_ = new QLineEdit(password);
    password_->setObjectName(QStringLiteral("CalDavPasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    testButton_ = new QPushButton(QStringLiteral("&Test connection"));
    testButton_->setObjectName(QStringLiteral("TestConnectionButton"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("CalDavStatusLabel"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    busy_ = new QProgressBar;
    busy_->setObjectName(QStringLiteral("CalDavBusyBar"));
    busy_->setRange(0, 0); // moves without a measure
    busy_->setTextVisible(false);
    // The bar stays hidden until a test starts.
    busy_->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Calendar &URL:"), url_);
    form->addRow(QStringLiteral("&User:"), user_);
    form->addRow(QStringLiteral("&Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(testButton_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(busy_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(testButton_, &QPushButton::clicked, this, &CalendarSyncDialog::testConnection);
}

// A test still under way is dropped: its answer goes nowhere.
CalendarSyncDialog::~CalendarSyncDialog() = default;

QString CalendarSyncDialog::url() const {
    return url_->text().trimmed();
}

QString CalendarSyncDialog::user() const {
    return user_->text().trimmed();
}

// Unlike the URL and the user, the password is not trimmed: spaces at its ends are kept.
QString CalendarSyncDialog::password() const {
    return password_->text();
}

QString CalendarSyncDialog::status() const {
    return status_->text();
}

// Disabling the test button while a test runs is a second barrier besides the testing() check in
// testConnection.
void CalendarSyncDialog::showTesting(bool testing) {
    testButton_->setEnabled(!testing);
    busy_->setVisible(testing);
    if (testing)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void CalendarSyncDialog::testConnection() {
    // While testing() holds, another click does nothing.
    if (testing())
        return;
    status_->setText(QStringLiteral("Connecting\u2026"));
    showTesting(true);
    // Shared ownership lets testAnswered take the test out of test_ and still keep its objects
    // alive afterwards.
    test_ = std::make_shared<Test>();
    test_->transport = transportFor_(user(), password());
    test_->steps.emplace(CalDavClient::discover(url().toStdString()));
    test_->driver =
        std::make_unique<StepDriver>(*test_->steps, *test_->transport, [this] { testAnswered(); });
    // Nothing here after: a transport may answer at once.
    test_->driver->start();
}

void CalendarSyncDialog::testAnswered() {
    // Moving the test into a local clears test_ before anything else, while `done` keeps the
    // transport, steps and driver alive for the rest of this call.
    const std::shared_ptr<Test> done = std::move(test_);
    try {
        // take() yields the collection found or throws Error, and its message becomes the status.
        const CalendarCollection found = done->steps->take();
        // A display name "Work" gives 'Connected: the calendar "Work" at <url>.'; an empty name
        // drops the quoted part.
        const QString name = found.displayName.empty()
                                 ? QString()
                                 : QStringLiteral(" \"") +
                                       QString::fromStdString(found.displayName) + QLatin1Char('"');
        status_->setText(QStringLiteral("Connected: the calendar") + name + QStringLiteral(" at ") +
                         QString::fromStdString(found.url.text()) + QLatin1Char('.'));
    } catch (const Error& e) {
        status_->setText(QString::fromStdString(e.what()) + QLatin1Char('.'));
    }
    // The answer's handler, inside the transport, is still below on the stack.
    QTimer::singleShot(0, this, [done] {});
    // The queued call above holds the last share of the test until the event loop runs it, after
    // the transport's handler has returned; only then is the busy state lifted and testFinished
    // emitted.
    showTesting(false);
    emit testFinished();
}

// Closing during a test drops the dialog's share of it, lifts the busy state and clears the
// status, so the closed dialog no longer reports a test in progress.
void CalendarSyncDialog::done(int result) {
    if (testing()) {
        test_.reset();
        showTesting(false);
        status_->setText(QString());
    }
    QDialog::done(result);
}

} // namespace kelvaro
