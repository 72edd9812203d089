// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/essay/compose_essay.h"
#include "core/shell/font_text.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace kelvaro {

class DeskLayer;
class MessageService;
struct Settings;

// Keeps the essay on the desktop: the "&Desktop" menu, the two timers and every call to the
// desktop layer, in the order the layer expects. The check marks mirror the settings.
class EssayController final : public QObject {
    Q_OBJECT
public:
    static constexpr int initializeDesktopInterval = 1000;
    static constexpr int applyEssayInterval = 300000;

    EssayController(DeskLayer& desk, Settings& settings, MessageService& messages,
                    QMenu* desktopMenu, std::function<EssayInput()> gatherInput,
                    std::function<void()> refreshReminders, QObject* parent = nullptr);

    // Replaceable in tests. A dialog answers nothing when the user cancelled.
    std::function<std::optional<EssayFont>(const EssayFont&)> fontDialog;
    std::function<std::optional<Color>(Color)> colorDialog;
    std::function<std::uintptr_t()> findDesktopIconView;
    std::function<std::uintptr_t()> findActiveDesktopWindow;

    // Starts the one-second wait for the desktop start; the main window calls it once it
    // has been created.
    void start();
    // The check at start-up, once the settings are read: a desktop that cannot be hooked
    // turns the option off.
    void checkActiveDesktop();
    // Brings the check marks in line with the settings (after they were read).
    void syncFromSettings();
    // ReleaseDesktop's part: takes the essay off the desktop when the option is on.
    void detach();
    // The button then triggers ApplyEssayAction and follows its enabled state.
    void connectButton(QAbstractButton* button);

    QAction* applyEssayAction() const { return applyEssayAction_; }
    QTimer* initializeDesktopTimer() const { return initializeDesktopTimer_; }
    QTimer* applyEssayTimer() const { return applyEssayTimer_; }
    bool attached() const { return attached_; }

    // The handlers, named after the menu items and timers they serve.
    void initializeDesktopTimerTimer();
    void muToDeskClick();
    void muShowWallPaperClick();
    void muFontClick();
    void muColorClick();
    void applyEssayActionExecute();
    void applyEssayTimerTimer();

    // Build the lines and send them; nothing while the option is off.
    void composeEssay();
    // Why the essay cannot go on this desktop, for the message that says it; empty when
    // nothing more than the failure is known.
    static QString cannotHookReason();
    void applyWallpaperOption();
    void applyEssayColors();
    void applyEssayFont();

private:
    bool sending() const;
    bool hookDesktop();
    void setShowToDesk(bool on);
    void enableSettingItems();
    QWidget* dialogParent() const;

    DeskLayer& desk_;
    Settings& settings_;
    MessageService& messages_;
    QMenu* menu_;
    std::function<EssayInput()> gatherInput_;
    std::function<void()> refreshReminders_;

    QAction* muToDesk_;
    QAction* u1_;
    QAction* muFont_;
    QAction* muColor_;
    QAction* muShowWallPaper_;
    QAction* applyEssayAction_;
    QTimer* initializeDesktopTimer_;
    QTimer* applyEssayTimer_;
    // The layer holds the desktop: the desk hook succeeded and was not released since.
    bool attached_ = false;
};

} // namespace kelvaro
