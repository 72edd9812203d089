// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/essay/essay_controller.h"

#include "core/shell/settings.h"
#include "desk/desk_layer.h"
#include "desk/desktop_lookup.h"
#include "ui/base/message_service.h"
#include "ui/essay/essay_conversions.h"
#include "ui/essay/essay_font_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QTimer>

namespace kelvaro {

namespace {

QAction* addItem(QMenu* menu, const char* name, const char* text, bool checkable) {
    auto* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    return action;
}

} // namespace

EssayController::EssayController(DeskLayer& desk, Settings& settings, MessageService& messages,
                                 QMenu* desktopMenu, std::function<EssayInput()> gatherInput,
                                 std::function<void()> refreshReminders, QObject* parent)
    : QObject(parent), desk_(desk), settings_(settings), messages_(messages), menu_(desktopMenu),
      gatherInput_(std::move(gatherInput)), refreshReminders_(std::move(refreshReminders)),
      muToDesk_(addItem(desktopMenu, "muToDesk", "Show on &Desktop", true)),
      u1_(addItem(desktopMenu, "U1", "&Update to Desktop", false)),
      muFont_(addItem(desktopMenu, "muFont", "Set &Font", false)),
      muColor_(addItem(desktopMenu, "muColor", "Set the Color of &Seperator", false)),
      muShowWallPaper_(addItem(desktopMenu, "muShowWallPaper", "Show &Wallpaper", true)),
      applyEssayAction_(new QAction(QStringLiteral("Update to Desktop"), this)),
      initializeDesktopTimer_(new QTimer(this)), applyEssayTimer_(new QTimer(this)) {
    fontDialog = [this](const EssayFont& font) {
        return EssayFontDialog::getFont(font, dialogParent());
    };
    colorDialog = [this](Color color) -> std::optional<Color> {
        const QColor chosen = QColorDialog::getColor(
            toQColor(plainColor(color, QApplication::palette())), dialogParent());
        if (!chosen.isValid())
            return std::nullopt;
        return fromQColor(chosen);
    };
    findDesktopIconView = [] { return kelvaro::findDesktopIconView(); };
    findActiveDesktopWindow = [] { return kelvaro::findActiveDesktopWindow(); };

    applyEssayAction_->setObjectName(QStringLiteral("ApplyEssayAction"));
    initializeDesktopTimer_->setObjectName(QStringLiteral("InitializeDesktopTimer"));
    initializeDesktopTimer_->setInterval(initializeDesktopInterval);
    initializeDesktopTimer_->setSingleShot(true);
    applyEssayTimer_->setObjectName(QStringLiteral("ApplyEssayTimer"));
    applyEssayTimer_->setInterval(applyEssayInterval);

    // The update action is enabled exactly while the option is on; following the check mark
    // keeps it so without looking at it again and again.
    connect(muToDesk_, &QAction::toggled, applyEssayAction_, &QAction::setEnabled);
    connect(applyEssayAction_, &QAction::enabledChanged, u1_, &QAction::setEnabled);

    const auto run = [this](void (EssayController::*handler)()) {
        return [this, handler] { guarded(messages_, [&] { (this->*handler)(); }); };
    };
    connect(muToDesk_, &QAction::triggered, this, run(&EssayController::muToDeskClick));
    connect(u1_, &QAction::triggered, applyEssayAction_, &QAction::trigger);
    connect(muFont_, &QAction::triggered, this, run(&EssayController::muFontClick));
    connect(muColor_, &QAction::triggered, this, run(&EssayController::muColorClick));
    connect(muShowWallPaper_, &QAction::triggered, this,
            run(&EssayController::muShowWallPaperClick));
    connect(applyEssayAction_, &QAction::triggered, this,
            run(&EssayController::applyEssayActionExecute));
    connect(initializeDesktopTimer_, &QTimer::timeout, this,
            run(&EssayController::initializeDesktopTimerTimer));
    connect(applyEssayTimer_, &QTimer::timeout, this, run(&EssayController::applyEssayTimerTimer));

    syncFromSettings();
    applyEssayAction_->setEnabled(settings_.showToDesk);
    u1_->setEnabled(settings_.showToDesk);
}

void EssayController::syncFromSettings() {
    muToDesk_->setChecked(settings_.showToDesk);
    muShowWallPaper_->setChecked(settings_.showWallPaper);
}

void EssayController::start() {
    initializeDesktopTimer_->start();
}

void EssayController::checkActiveDesktop() {
    syncFromSettings();
    if (settings_.showToDesk && findActiveDesktopWindow() != 0) {
        messages_.showInformation(
            QStringLiteral("ActiveDesktop Exists, Application can not hook the desktop."));
        setShowToDesk(false);
    }
}

void EssayController::detach() {
    if (!settings_.showToDesk)
        return;
    desk_.setDeskHook(0);
    attached_ = false;
}

void EssayController::connectButton(QAbstractButton* button) {
    button->setEnabled(applyEssayAction_->isEnabled());
    connect(applyEssayAction_, &QAction::enabledChanged, button, &QWidget::setEnabled);
    connect(button, &QAbstractButton::clicked, applyEssayAction_, &QAction::trigger);
}

// A menu is a window of its own, hidden again by the time a dialog opens; a dialog parented
// to it opens at the screen's corner. The window the menu belongs to is the right parent.
QWidget* EssayController::dialogParent() const {
    QWidget* widget = menu_;
    while (widget && widget->windowType() == Qt::Popup)
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

void EssayController::setShowToDesk(bool on) {
    settings_.showToDesk = on;
    muToDesk_->setChecked(on);
}

void EssayController::enableSettingItems() {
    const bool on = settings_.showToDesk;
    muFont_->setEnabled(on);
    muColor_->setEnabled(on);
    muShowWallPaper_->setEnabled(on);
}

// Calls other than the desk hook only go out while the option is on and the layer holds
// the desktop; the second half matters only in the second before the desktop start.
bool EssayController::sending() const {
    return settings_.showToDesk && attached_;
}

// Attaches to the desktop. A missing desktop counts as a failed hook: the layer reads a
// window of 0 as "detach", which must not pass for success.
QString EssayController::cannotHookReason() {
    if (!inWaylandSession())
        return {};
    return QStringLiteral("\n\nThis is a Wayland session, where the essay cannot be placed on "
                          "the desktop. To show it in a panel or a desktop widget, have it run "
                          "\"kelvaro --print essay\".");
}

bool EssayController::hookDesktop() {
    const std::uintptr_t view = findDesktopIconView();
    attached_ = view != 0 && desk_.setDeskHook(view);
    return attached_;
}

void EssayController::initializeDesktopTimerTimer() {
    initializeDesktopTimer_->stop();
    if (settings_.showToDesk && !hookDesktop()) {
        // Said once: the option is off from now on, and stays off in the settings.
        messages_.showInformation(QStringLiteral("Failed to Hook the Desktop") +
                                  cannotHookReason());
        setShowToDesk(false);
    }
    enableSettingItems();
    applyWallpaperOption();
    applyEssayTimer_->start();
    applyEssayColors();
    applyEssayFont();
    composeEssay();
}

void EssayController::muToDeskClick() {
    setShowToDesk(!settings_.showToDesk);
    if (!settings_.showToDesk) {
        desk_.setDeskHook(0);
        attached_ = false;
    } else if (findActiveDesktopWindow() != 0) {
        messages_.showInformation(
            QStringLiteral("ActiveDesktop exists, application can not hook the desktop."));
        setShowToDesk(false);
    }
    if (settings_.showToDesk && !hookDesktop()) {
        messages_.showInformation(
            QStringLiteral("Failed to hook the desktop, can not show to desktop.") +
            cannotHookReason());
        setShowToDesk(false);
    }
    enableSettingItems();
    applyWallpaperOption();
    applyEssayColors();
    applyEssayFont();
    composeEssay();
}

void EssayController::muShowWallPaperClick() {
    settings_.showWallPaper = !settings_.showWallPaper;
    muShowWallPaper_->setChecked(settings_.showWallPaper);
    applyWallpaperOption();
}

void EssayController::muFontClick() {
    const auto chosen = fontDialog(settings_.font);
    if (!chosen)
        return;
    settings_.font = *chosen;
    // The dialog takes any size typed into it; the essay must still fit on the screen.
    settings_.font.pointSize = clampEssayPointSize(settings_.font.pointSize);
    applyEssayFont();
}

void EssayController::muColorClick() {
    const auto chosen = colorDialog(settings_.separatorColor);
    if (!chosen)
        return;
    settings_.separatorColor = *chosen;
    applyEssayColors();
}

void EssayController::applyEssayActionExecute() {
    composeEssay();
}

void EssayController::applyEssayTimerTimer() {
    refreshReminders_();
    composeEssay();
}

void EssayController::composeEssay() {
    if (!sending())
        return;
    const std::vector<std::string> lines = kelvaro::composeEssay(gatherInput_());
    for (std::size_t i = 0; i < lines.size(); ++i)
        desk_.setEssay(static_cast<int>(i), QString::fromStdString(lines[i]));
    desk_.setEssayCount(static_cast<int>(lines.size()));
}

void EssayController::applyWallpaperOption() {
    if (sending())
        desk_.setShowDesktopWallPaper(settings_.showWallPaper);
}

void EssayController::applyEssayColors() {
    if (!sending())
        return;
    // The layer takes plain colours only; a system colour from the settings is resolved
    // against the current palette each time, so it follows a theme change.
    const QPalette palette = QApplication::palette();
    desk_.setEssayColor(plainColor(settings_.separatorColor, palette),
                        plainColor(settings_.font.color, palette));
}

void EssayController::applyEssayFont() {
    if (!sending())
        return;
    desk_.setEssayFont(toQFont(settings_.font));
    applyEssayColors();
}

} // namespace kelvaro
