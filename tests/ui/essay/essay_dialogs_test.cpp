// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/settings.h"
#include "support/recording_desk_layer.h"
#include "support/recording_message_service.h"
#include "ui/essay/essay_controller.h"
#include "ui/essay/essay_font_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kelvaro;

class EssayDialogsTest final : public QObject {
    Q_OBJECT

private slots:
    // The Desktop menu's dialogs open over the main window, not at the screen's corner.
    void dialogsOpenOverTheWindowOfTheMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("separator colour") << QStringLiteral("muColor");
        QTest::newRow("essay font") << QStringLiteral("muFont");
    }

    void dialogsOpenOverTheWindowOfTheMenu() {
        QFETCH(QString, item);
        QMainWindow window;
        // The menu sits in the window's menu bar, so that window is the one a dialog should take
        // as parent.
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Desktop"));
        RecordingDeskLayer desk;
        RecordingMessageService messages;
        Settings settings;
        EssayController controller(
            desk, settings, messages, menu, [] { return EssayInput{}; }, [] {});
        // A non-zero view and no Active Desktop let the start attach. That leaves muFont and
        // muColor enabled, so triggering them opens their dialogs.
        controller.findDesktopIconView = [] { return std::uintptr_t{0x123}; };
        controller.findActiveDesktopWindow = [] { return std::uintptr_t{0}; };
        controller.initializeDesktopTimerTimer();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The dialog runs its own loop; it is looked at and cancelled from inside it.
        QWidget* parent = nullptr;
        bool opened = false;
        QTimer poll;
        // trigger() does not return while the modal dialog runs. This timer fires every 20 ms
        // inside that loop, records the parent and rejects the dialog, which is what lets the test
        // go on.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                parent = dialog->parentWidget();
                dialog->reject();
            }
        });
        // Started before the trigger, because only timers already running are serviced inside the
        // dialog's loop.
        poll.start(20);
        menu->findChild<QAction*>(item)->trigger();
        poll.stop();

        QVERIFY(opened);
        QCOMPARE(parent, &window);
    }

    // The swatch on the colour button has a frame, so a colour equal to the button's own
    // still shows.
    void colorSwatchIsFramed_data() {
        QTest::addColumn<Color>("color");
        QTest::newRow("white") << Color{0x00FFFFFF};
        QTest::newRow("black") << Color{0x00000000};
        QTest::newRow("red") << Color{0x000000FF};
    }

    void colorSwatchIsFramed() {
        QFETCH(Color, color);
        EssayFont font;
        font.color = color;
        EssayFontDialog dialog(font);
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("EssayColorButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("&Color..."));
        // The icon is drawn at swatchSize and converted to RGB32, so pixels compare as plain
        // colours without alpha.
        const QImage swatch = button->icon()
                                  .pixmap(EssayFontDialog::swatchSize)
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(swatch.size(), EssayFontDialog::swatchSize);

        // The frame is expected in the dialog palette's WindowText colour.
        const QColor frame = dialog.palette().color(QPalette::WindowText);
        // Color holds 0x00BBGGRR, so red is the low byte and blue the third. The white and black
        // rows give fills that could match a button's own colours.
        const QColor fill(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                          static_cast<int>((color >> 16) & 0xFF));
        const int right = swatch.width() - 1;
        const int bottom = swatch.height() - 1;
        // The four corners and the top middle must be frame, and the centre must be the fill.
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                    QPoint(right, bottom), QPoint(right / 2, 0)})
            QCOMPARE(swatch.pixelColor(corner), frame);
        QCOMPARE(swatch.pixelColor(right / 2, bottom / 2), fill);
    }
};

QTEST_MAIN(EssayDialogsTest)
#include "essay_dialogs_test.moc"
