// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/settings.h"
#include "support/recording_desk_layer.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/essay/essay_controller.h"
#include "ui/essay/essay_conversions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kelvaro;

namespace {

// The view handle the replaced icon-view lookup returns. The layer records it in decimal, so 0x123
// shows up as 291 in hookView.
constexpr std::uintptr_t desktopView = 0x123;
// The first call the layer records when attaching starts, whether or not the hook then succeeds.
const QString hookView = QStringLiteral("setDeskHook(291)");

// The controller over a recording layer, with the dialogs and lookups replaced.
struct Harness {
    // Records every call made to the layer as one text line in calls. It answers the hook with
    // deskHookResult.
    RecordingDeskLayer desk;
    // Collects information messages in informations instead of showing them.
    RecordingMessageService messages;
    Settings settings;
    QMenu menu;
    // The essay source holds a date, one reminder, two jobs and one trivia item. essayCalls shows
    // that an item flagged true ("plan") is left out, while those flagged false are sent.
    EssayInput input{
        "2024-05-01", {"Tomorrow is Ann"}, {{"write", false}, {"plan", true}}, {{"milk", false}}};
    // A non-zero view lets the hook be tried. The tests set 0 to mean no desktop was found, which
    // start-up reports like a failed hook.
    std::uintptr_t view = desktopView;
    // The tests use 0 for no Active Desktop and 0x456 for one found. A found one makes both
    // switching on and the start-up check refuse.
    std::uintptr_t activeDesktop = 0;
    // An empty value stands for a cancelled dialog. The replaced dialogs return these as they are.
    std::optional<EssayFont> chosenFont;
    std::optional<Color> chosenColor;
    std::unique_ptr<EssayController> controller;

    explicit Harness(bool showToDesk = true) {
        settings.showToDesk = showToDesk;
        // The reminder-refresh callback writes into the same list as the layer. This lets a test
        // see that the refresh comes before the essay lines.
        controller = std::make_unique<EssayController>(
            desk, settings, messages, &menu, [this] { return input; },
            [this] { desk.calls << QStringLiteral("refreshReminders"); });
        // These replace the window lookups and the modal dialogs, so the controller runs without a
        // real desktop or a user.
        controller->findDesktopIconView = [this] { return view; };
        controller->findActiveDesktopWindow = [this] { return activeDesktop; };
        controller->fontDialog = [this](const EssayFont&) { return chosenFont; };
        controller->colorDialog = [this](Color) { return chosenColor; };
    }

    // Looks the action up among the menu's children by object name, the names checked in
    // menuHoldsTheFiveItemsInOrder.
    QAction* item(const char* name) { return menu.findChild<QAction*>(QLatin1String(name)); }

    // Runs the desktop start and forgets what it sent.
    void started() {
        // initializeDesktopTimerTimer is the slot the one-shot start timer fires, and calling it
        // directly attaches at once. Clearing both recorders afterwards lets each test compare
        // only what its own step sends.
        controller->initializeDesktopTimerTimer();
        desk.calls.clear();
        messages.clear();
    }
};

// The essay as the layer receives it: one setEssay per line with its index, a lone "-" between
// sections, and items indented by two spaces. It ends with setEssayCount giving the line count, 9
// here.
const QStringList essayCalls{QStringLiteral("setEssay(0,Calendar:)"),
                             QStringLiteral("setEssay(1,2024-05-01)"),
                             QStringLiteral("setEssay(2,  Tomorrow is Ann)"),
                             QStringLiteral("setEssay(3,-)"),
                             QStringLiteral("setEssay(4,Jobs:)"),
                             QStringLiteral("setEssay(5,  write)"),
                             QStringLiteral("setEssay(6,-)"),
                             QStringLiteral("setEssay(7,Trivia:)"),
                             QStringLiteral("setEssay(8,  milk)"),
                             QStringLiteral("setEssayCount(9)")};

// Wallpaper, colours, font, colours again, then the essay.
QStringList attachCalls() {
    // Colours print as 0x00BBGGRR, so the default lime separator is 0x0000FF00 and the white text
    // 0x00FFFFFF. The default font is Sans at 11 points with no style words. The hook call comes
    // first because attaching starts with it.
    return QStringList{hookView, QStringLiteral("setShowDesktopWallPaper(true)"),
                       QStringLiteral("setEssayColor(0x0000FF00,0x00FFFFFF)"),
                       QStringLiteral("setEssayFont(Sans,11,)"),
                       QStringLiteral("setEssayColor(0x0000FF00,0x00FFFFFF)")} +
           essayCalls;
}

} // namespace

class EssayControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Besides the menu, this pins the timers: the start timer fires once after 1000 ms, and the
    // essay timer's interval is 300000 ms, five minutes.
    void menuHoldsTheFiveItemsInOrder() {
        Harness h;
        QStringList names, texts;
        for (QAction* action : h.menu.actions()) {
            names << action->objectName();
            texts << action->text();
        }
        // These object names are how item() and every other test find the actions. Renaming one
        // breaks them.
        QCOMPARE(names, (QStringList{"muToDesk", "U1", "muFont", "muColor", "muShowWallPaper"}));
        QCOMPARE(texts, (QStringList{"Show on &Desktop", "&Update to Desktop", "Set &Font",
                                     "Set the Color of &Seperator", "Show &Wallpaper"}));
        QVERIFY(h.item("muToDesk")->isCheckable());
        QVERIFY(h.item("muShowWallPaper")->isCheckable());
        QVERIFY(h.item("muToDesk")->isChecked());
        QVERIFY(h.item("muShowWallPaper")->isChecked());
        QCOMPARE(h.controller->initializeDesktopTimer()->interval(), 1000);
        QVERIFY(h.controller->initializeDesktopTimer()->isSingleShot());
        QCOMPARE(h.controller->applyEssayTimer()->interval(), 300000);
        QCOMPARE(h.controller->applyEssayAction()->objectName(),
                 QStringLiteral("ApplyEssayAction"));
    }

    void desktopStart_data() {
        QTest::addColumn<bool>("showToDesk");
        QTest::addColumn<bool>("hookWorks");
        QTest::addColumn<bool>("desktopFound");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("checkedAfter");

        QTest::newRow("option on attaches and sends everything")
            << true << true << true << attachCalls() << QStringList{} << true;
        QTest::newRow("option off sends nothing")
            << false << true << true << QStringList{} << QStringList{} << false;
        // The hook call is recorded, but nothing after it is sent. The comparisons are exact, and
        // the start-up message differs in wording and case from the switching one, so each text
        // must stay as written.
        QTest::newRow("failing hook reports and turns the option off")
            << true << false << true << QStringList{hookView}
            << QStringList{"Failed to Hook the Desktop"} << false;
        // With view 0, not even the hook call reaches the layer. The user still gets the same
        // message as for a failed hook.
        QTest::newRow("no desktop at all counts as a failing hook")
            << true << true << false << QStringList{} << QStringList{"Failed to Hook the Desktop"}
            << false;
    }

    void desktopStart() {
        QFETCH(bool, showToDesk);
        QFETCH(bool, hookWorks);
        QFETCH(bool, desktopFound);
        // The row's option value is set before the controller is built, so the menu's check mark
        // starts from it.
        Harness h(showToDesk);
        h.desk.deskHookResult = hookWorks;
        if (!desktopFound)
            h.view = 0;

        // Called directly rather than through the timer, so the outcome can be checked at once.
        h.controller->initializeDesktopTimerTimer();

        QTEST(h.desk.calls, "calls");
        QTEST(h.messages.informations, "messages");
        QTEST(h.settings.showToDesk, "checkedAfter");
        QTEST(h.item("muToDesk")->isChecked(), "checkedAfter");
        // The setting items and the update action follow the option.
        QTEST(h.item("muFont")->isEnabled(), "checkedAfter");
        QTEST(h.item("muColor")->isEnabled(), "checkedAfter");
        QTEST(h.item("muShowWallPaper")->isEnabled(), "checkedAfter");
        QTEST(h.controller->applyEssayAction()->isEnabled(), "checkedAfter");
        QTEST(h.item("U1")->isEnabled(), "checkedAfter");
        // Whatever the row, the essay timer is left running, even when the option ends up off.
        QVERIFY(h.controller->applyEssayTimer()->isActive());
    }

    // Under Wayland the failure says why and what to use instead; elsewhere it is the bare
    // failure as before.
    void aWaylandSessionSaysWhyTheEssayCannotBePlaced() {
        // The variable is saved here and restored below, unset if it was empty before. This keeps
        // the change from reaching later tests in the same process.
        const QByteArray before = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        Harness h;
        // A zero view makes the start fail before any call reaches the layer, which is what brings
        // up the Wayland message.
        h.view = 0;
        h.controller->initializeDesktopTimerTimer();
        if (before.isEmpty())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", before);
        QCOMPARE(h.messages.informations.size(), 1);
        QVERIFY(
            h.messages.informations[0].startsWith(QStringLiteral("Failed to Hook the Desktop")));
        QVERIFY(h.messages.informations[0].contains(QStringLiteral("kelvaro --print essay")));
        QVERIFY(!h.settings.showToDesk);
        QVERIFY(h.desk.calls.isEmpty()); // no window drawn anywhere
    }

    void startRunsTheDesktopStartOnceAfterASecond() {
        Harness h;
        // start() only arms the one-second timer, so nothing has been sent when it returns.
        h.controller->start();
        QVERIFY(h.desk.calls.isEmpty());
        // Polls for up to 3000 ms until the full attach sequence has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(h.desk.calls, attachCalls(), 3000);
        QVERIFY(!h.controller->initializeDesktopTimer()->isActive());
        // Waiting past another second shows the single-shot timer does not fire again: the calls
        // stay exactly the same.
        QTest::qWait(1200);
        QCOMPARE(h.desk.calls, attachCalls());
    }

    void switchingTheOption_data() {
        QTest::addColumn<bool>("onBefore");
        QTest::addColumn<bool>("hookWorks");
        QTest::addColumn<bool>("activeDesktop");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("checkedAfter");

        QTest::newRow("switching off detaches only")
            << true << true << false << QStringList{"setDeskHook(0)"} << QStringList{} << false;
        QTest::newRow("switching on attaches and sends everything")
            << false << true << false << attachCalls() << QStringList{} << true;
        // The message wording here is the switching path's own, distinct from the start-up one.
        QTest::newRow("switching on with a failing hook")
            << false << false << false << QStringList{hookView}
            << QStringList{"Failed to hook the desktop, can not show to desktop."} << false;
        // With an Active Desktop found, the option refuses before the hook, so nothing reaches the
        // layer.
        QTest::newRow("switching on over an Active Desktop")
            << false << true << true << QStringList{}
            << QStringList{"ActiveDesktop exists, application can not hook the desktop."} << false;
    }

    void switchingTheOption() {
        QFETCH(bool, onBefore);
        QFETCH(bool, hookWorks);
        QFETCH(bool, activeDesktop);
        Harness h(onBefore);
        // started() runs the desktop start first. When onBefore is true the option begins
        // attached, so the trigger below switches it off.
        h.started();
        h.desk.deskHookResult = hookWorks;
        // Any non-zero handle here counts as an Active Desktop being present.
        h.activeDesktop = activeDesktop ? 0x456 : 0;

        // The item is checkable, so triggering it flips the option from onBefore.
        h.item("muToDesk")->trigger();

        QTEST(h.desk.calls, "calls");
        QTEST(h.messages.informations, "messages");
        QTEST(h.settings.showToDesk, "checkedAfter");
        QTEST(h.item("muToDesk")->isChecked(), "checkedAfter");
        QTEST(h.item("muFont")->isEnabled(), "checkedAfter");
        QTEST(h.controller->applyEssayAction()->isEnabled(), "checkedAfter");
    }

    void newFontSendsFontThenColours() {
        Harness h;
        h.started();
        EssayFont font;
        font.face = "Serif";
        font.pointSize = 14;
        font.bold = true;
        font.italic = true;
        // In 0x00BBGGRR this is red. It becomes the second value of the colour call, replacing
        // white, while the separator stays lime.
        font.color = 0x000000FF;
        h.chosenFont = font;

        h.item("muFont")->trigger();

        // The style words follow the size, bold before italic and space-separated. The colours are
        // resent after the font.
        QCOMPARE(h.desk.calls, (QStringList{"setEssayFont(Serif,14,bold italic)",
                                            "setEssayColor(0x0000FF00,0x000000FF)"}));
        QCOMPARE(h.settings.font, font);
    }

    void fontSizeFromTheDialogIsHeldToASaneRange_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("kept");
        // Sizes above 96 are held at 96 and sizes below 6 at 6. So 512 and 97 give 96, 2 gives 6,
        // and 6 through 96 pass unchanged.
        QTest::newRow("far too large") << 512 << 96;
        QTest::newRow("just above the largest") << 97 << 96;
        QTest::newRow("the largest") << 96 << 96;
        QTest::newRow("an ordinary size") << 11 << 11;
        QTest::newRow("the smallest") << 6 << 6;
        QTest::newRow("too small to read") << 2 << 6;
    }

    void fontSizeFromTheDialogIsHeldToASaneRange() {
        QFETCH(int, chosen);
        QFETCH(int, kept);
        Harness h;
        h.started();
        EssayFont font;
        font.pointSize = chosen;
        h.chosenFont = font;

        h.item("muFont")->trigger();

        QCOMPARE(h.settings.font.pointSize, kept);
        // The held size is both stored and sent. A default-built EssayFont goes out with the face
        // Sans.
        QCOMPARE(h.desk.calls.value(0), QStringLiteral("setEssayFont(Sans,%1,)").arg(kept));
    }

    void newSeparatorColourSendsColours() {
        Harness h;
        h.started();
        // Only the separator colour is chosen, so the text colour in the call stays white.
        h.chosenColor = 0x00123456;

        h.item("muColor")->trigger();

        QCOMPARE(h.desk.calls, QStringList{"setEssayColor(0x00123456,0x00FFFFFF)"});
        QCOMPARE(h.settings.separatorColor, Color{0x00123456});
    }

    void cancelledDialogsChangeNothing() {
        Harness h;
        h.started();
        const Settings before = h.settings;

        // chosenFont and chosenColor are still empty, so both dialogs act as cancelled.
        h.item("muFont")->trigger();
        h.item("muColor")->trigger();

        QVERIFY(h.desk.calls.isEmpty());
        QCOMPARE(h.settings.font, before.font);
        QCOMPARE(h.settings.separatorColor, before.separatorColor);
    }

    void wallpaperToggleSendsTheOption() {
        Harness h;
        h.started();

        // Each trigger flips the setting and the check mark together and sends only the wallpaper
        // call.
        h.item("muShowWallPaper")->trigger();
        QCOMPARE(h.desk.calls, QStringList{"setShowDesktopWallPaper(false)"});
        QVERIFY(!h.settings.showWallPaper);
        QVERIFY(!h.item("muShowWallPaper")->isChecked());

        h.item("muShowWallPaper")->trigger();
        QCOMPARE(h.desk.calls.last(), QStringLiteral("setShowDesktopWallPaper(true)"));
        QVERIFY(h.settings.showWallPaper);
        QVERIFY(h.item("muShowWallPaper")->isChecked());
    }

    void timerTickRefreshesRemindersThenSendsTheEssay() {
        Harness h;
        h.started();

        // applyEssayTimerTimer is the essay timer's slot. It runs the reminder refresh before
        // composing and sending the essay.
        h.controller->applyEssayTimerTimer();

        QCOMPARE(h.desk.calls, QStringList{"refreshReminders"} + essayCalls);
        // shownLines holds the nine essay lines that were sent.
        QCOMPARE(h.desk.shownLines.size(), 9);
    }

    void optionOffKeepsEverythingAwayFromTheLayer() {
        Harness h(false);
        h.started();
        QPushButton button;
        // connectButton ties the button's enabled state to the update action, as the checks below
        // and in updateButtonFollowsTheActionAndSendsTheEssay show.
        h.controller->connectButton(&button);

        // With the option off, each of these paths stops before reaching the layer.
        h.controller->applyEssayTimerTimer();
        h.controller->applyEssayAction()->trigger();
        h.controller->applyWallpaperOption();
        h.controller->applyEssayFont();
        h.controller->composeEssay();

        // refreshReminders comes from the harness callback, not the layer. The tick still
        // refreshes reminders while the essay is held back.
        QCOMPARE(h.desk.calls, QStringList{"refreshReminders"});
        QVERIFY(!h.controller->applyEssayAction()->isEnabled());
        QVERIFY(!h.item("U1")->isEnabled());
        QVERIFY(!button.isEnabled());
        QVERIFY(!h.item("muFont")->isEnabled());
        QVERIFY(!h.item("muColor")->isEnabled());
        QVERIFY(!h.item("muShowWallPaper")->isEnabled());
    }

    void updateButtonFollowsTheActionAndSendsTheEssay() {
        Harness h;
        h.started();
        QPushButton button;
        h.controller->connectButton(&button);
        QVERIFY(button.isEnabled());

        // Clicking the button and triggering U1 each send the essay calls and nothing else.
        button.click();
        QCOMPARE(h.desk.calls, essayCalls);
        h.desk.calls.clear();
        h.item("U1")->trigger();
        QCOMPARE(h.desk.calls, essayCalls);

        // Switching off and on again disables and then re-enables the button along with the update
        // action.
        h.item("muToDesk")->trigger();
        QVERIFY(!button.isEnabled());
        h.item("muToDesk")->trigger();
        QVERIFY(button.isEnabled());
    }

    // Without the desktop start nothing is attached, so none of these send to the layer. Only the
    // tick's reminder refresh is recorded.
    void nothingButTheHookGoesOutBeforeTheDesktopStart() {
        Harness h;
        h.controller->applyEssayAction()->trigger();
        h.controller->applyEssayTimerTimer();
        h.item("muShowWallPaper")->trigger();
        QCOMPARE(h.desk.calls, QStringList{"refreshReminders"});
    }

    void activeDesktopCheckAtStartUp_data() {
        QTest::addColumn<bool>("showToDesk");
        QTest::addColumn<bool>("activeDesktop");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("checkedAfter");

        QTest::newRow("no Active Desktop keeps the option")
            << true << false << QStringList{} << true;
        // The start-up check's message differs in case from the switching path's, and the
        // comparison is exact.
        QTest::newRow("an Active Desktop turns the option off")
            << true << true
            << QStringList{"ActiveDesktop Exists, Application can not hook the desktop."} << false;
        QTest::newRow("option off is not checked") << false << true << QStringList{} << false;
    }

    void activeDesktopCheckAtStartUp() {
        QFETCH(bool, showToDesk);
        QFETCH(bool, activeDesktop);
        // Built with the option on, so the menu starts checked. The setting is then changed
        // underneath it.
        Harness h(true);
        // The settings are read after the menu exists; the check follows them.
        h.settings.showToDesk = showToDesk;
        h.activeDesktop = activeDesktop ? 0x456 : 0;

        h.controller->checkActiveDesktop();

        QTEST(h.messages.informations, "messages");
        QTEST(h.settings.showToDesk, "checkedAfter");
        QTEST(h.item("muToDesk")->isChecked(), "checkedAfter");
        QTEST(h.controller->applyEssayAction()->isEnabled(), "checkedAfter");
        // The check only reads and reports; it sends nothing to the layer in any row.
        QVERIFY(h.desk.calls.isEmpty());
    }

    void detachReleasesTheDesktopOnlyWhenOn_data() {
        QTest::addColumn<bool>("showToDesk");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("on") << true << QStringList{"setDeskHook(0)"};
        QTest::newRow("off") << false << QStringList{};
    }

    void detachReleasesTheDesktopOnlyWhenOn() {
        QFETCH(bool, showToDesk);
        Harness h(showToDesk);
        h.started();
        // Detaching sends setDeskHook(0) only when the option was on.
        h.controller->detach();
        QTEST(h.desk.calls, "calls");
        // Nothing more is sent once detached, not even by a late timer tick.
        h.controller->composeEssay();
        QTEST(h.desk.calls, "calls");
    }

    void systemColoursReachTheLayerAsPlainColours() {
        Harness h;
        QPalette palette = QApplication::palette();
        // Known Highlight and Text colours let the check below see that system colours are
        // resolved through the application palette.
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(0xAB, 0xCD, 0xEF));
        QApplication::setPalette(palette);
        h.settings.separatorColor = 0xFF00000D; // clHighlight
        h.settings.font.color = 0xFF000008;     // clWindowText
        h.started();

        h.controller->applyEssayColors();

        // Highlight 0x12,0x34,0x56 becomes 0x00563412 in 0x00BBGGRR, and Text 0xAB,0xCD,0xEF
        // becomes 0x00EFCDAB.
        QCOMPARE(h.desk.calls, QStringList{"setEssayColor(0x00563412,0x00EFCDAB)"});
        // The settings keep the system colours.
        QCOMPARE(h.settings.separatorColor, Color{0xFF00000D});
        // Restoring the default palette keeps this change out of later tests.
        QApplication::setPalette(QPalette());
    }

    void conversions_data() {
        QTest::addColumn<Color>("color");
        QTest::addColumn<Color>("plain");
        QTest::newRow("plain red stays") << Color{0x000000FF} << Color{0x000000FF};
        QTest::newRow("lime stays") << Color{0x0000FF00} << Color{0x0000FF00};
        // In both of these rows the top byte is dropped and the low 24 bits are kept unchanged.
        QTest::newRow("clNone keeps its low bits") << Color{0x1FFFFFFF} << Color{0x00FFFFFF};
        QTest::newRow("clDefault keeps its low bits") << Color{0x20000000} << Color{0x00000000};
    }

    void conversions() {
        QFETCH(Color, color);
        QFETCH(Color, plain);
        QCOMPARE(plainColor(color, QPalette()), plain);
        // Byte order: 0x00BBGGRR.
        const QColor qcolor = toQColor(plain);
        // Red is the lowest byte and blue the third. toQColor and fromQColor must swap them the
        // same way for the round trip to hold.
        QCOMPARE(static_cast<Color>(qcolor.red()), plain & 0xFF);
        QCOMPARE(static_cast<Color>(qcolor.blue()), (plain >> 16) & 0xFF);
        QCOMPARE(fromQColor(qcolor), plain);
    }

    void fontRoundTrip() {
        EssayFont font;
        font.face = "Serif";
        font.pointSize = 13;
        font.italic = true;
        font.underline = true;
        font.strikeout = true;
        font.color = 0x00123456;
        // QFont carries face, size and styles but not a colour, so the colour is passed alongside
        // for the round trip.
        QCOMPARE(toEssayFont(toQFont(font), font.color), font);
    }
};

QTEST_MAIN(EssayControllerTest)
#include "essay_controller_test.moc"
