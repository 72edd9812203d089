// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "support/main_form_harness.h"
#include "ui/shell/main_form.h"
#include "ui/startup/autostart.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class AutostartTest final : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves every test of the class and lives for the whole run, so each
    // test starts from whatever the previous one left in it.
    QTemporaryDir config_;

private slots:
    void init() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        // Autostart is off at the start of every test; removing a file that is not there only
        // returns false.
        QFile::remove(Autostart::entryPath());
    }

    void theEntryStartsTheLauncherAndItsPresenceIsTheSetting() {
        const Autostart autostart(QStringLiteral("/opt/my apps/bin/kelvaro"), QString());
        QCOMPARE(Autostart::entryPath(),
                 config_.filePath(QStringLiteral("autostart/kelvaro.desktop")));
        QVERIFY(!autostart.isOn());
        // The setting has no store of its own: isOn() is true exactly while the entry file exists.
        autostart.setOn(true);
        QVERIFY(autostart.isOn());
        QSettings entry(Autostart::entryPath(), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Kelvaro"));
        const QByteArray text = testing::readFile(Autostart::entryPath());
        QVERIFY2(text.contains("Exec=\"/opt/my apps/bin/kelvaro\"\n"), text.constData());
        QVERIFY(!text.contains("Path="));
        autostart.setOn(false);
        QVERIFY(!autostart.isOn());
        // A second setOn(false) with no file must not throw.
        autostart.setOn(false); // already off: nothing to do, no error
    }

    // The characters a desktop entry reserves reach the command as they are.
    void reservedCharactersAreEscaped() {
        // Worked example of the escaping expected in the written text: inside the quoted Exec
        // value, $ becomes \\$, a quote becomes \\\", a backslash becomes four backslashes and %
        // becomes %%; in Path, which is not quoted, a backslash only doubles.
        const QString entry =
            Autostart(QStringLiteral("/home/a$b/x\"y\\z/100%/kelvaro"), QStringLiteral("/w\\d"))
                .entryText();
        QVERIFY2(entry.contains(
                     QStringLiteral("Exec=\"/home/a\\\\$b/x\\\\\"y\\\\\\\\z/100%%/kelvaro\"\n")),
                 qPrintable(entry));
        QVERIFY2(entry.contains(QStringLiteral("Path=/w\\\\d\n")), qPrintable(entry));
    }

    void aFileInTheWayIsSaid() {
        // Replacing the autostart folder by a plain file of that name makes creating the entry
        // impossible.
        QVERIFY(QDir(config_.filePath(QStringLiteral("autostart"))).removeRecursively());
        QVERIFY(testing::writeFile(config_.filePath(QStringLiteral("autostart")), "a file"));
        const Autostart autostart(QStringLiteral("/usr/bin/kelvaro"), QString());
        // The failure reaches the caller as an Error, and no half-written entry is left to make
        // isOn() true.
        QVERIFY_THROWS_EXCEPTION(Error, autostart.setOn(true));
        QVERIFY(!autostart.isOn());
        // The plain file is removed because config_ is shared, and later tests must be able to
        // make the folder again.
        QVERIFY(QFile::remove(config_.filePath(QStringLiteral("autostart"))));
    }

    // Both menus carry the one item; its tick follows the file, also one removed by hand.
    void theMenuItemFollowsTheFile() {
        testing::FreshHome home(testing::FreshHome::Start::Again);
        QVERIFY(home.isReady());
        testing::MainFormHarness h;
        QAction* item = h.find<QAction>(QStringLiteral("muStartWithDesktop"));
        QCOMPARE(item->text(), QStringLiteral("Start with the Desktop"));
        QVERIFY(h.form->findChild<QMenu*>(QStringLiteral("muFile"))->actions().contains(item));
        QVERIFY(
            h.form->findChild<QMenu*>(QStringLiteral("TrayPopupMenu"))->actions().contains(item));
        // The tick is read from the file only when syncStartWithDesktop runs, not on its own.
        h.form->syncStartWithDesktop();
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(QFile::exists(Autostart::entryPath()));
        QVERIFY(testing::readFile(Autostart::entryPath()).contains("Exec="));
        // The entry is removed by hand here; the tick is expected to follow only after the next
        // sync.
        QVERIFY(QFile::remove(Autostart::entryPath()));
        h.form->syncStartWithDesktop();
        QVERIFY(!item->isChecked());
        QVERIFY(h.messages.errors.isEmpty());
    }
};

QTEST_MAIN(AutostartTest)
#include "autostart_test.moc"
