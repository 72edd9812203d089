#include "ui/essay/essay_controller.h"

#include "core/shell/settings.h"
#include "desk/desk_layer.h"
#include "desk/desktop_lookup.h"
#include "ui/essay/essay_conversions.h"
#include "ui/essay/essay_font_dialog.h"
#include "ui/shell/message_service.h"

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
    : QObject(parent), m_desk(desk), m_settings(settings), m_messages(messages),
      m_menu(desktopMenu), m_gatherInput(std::move(gatherInput)),
      m_refreshReminders(std::move(refreshReminders)),
      m_muToDesk(addItem(desktopMenu, "muToDesk", "Show on &Desktop", true)),
      m_u1(addItem(desktopMenu, "U1", "&Update to Desktop", false)),
      m_muFont(addItem(desktopMenu, "muFont", "Set &Font", false)),
      m_muColor(addItem(desktopMenu, "muColor", "Set the Color of &Seperator", false)),
      m_muShowWallPaper(addItem(desktopMenu, "muShowWallPaper", "Show &Wallpaper", true)),
      m_applyEssayAction(new QAction(QStringLiteral("Update to Desktop"), this)),
      m_initializeDesktopTimer(new QTimer(this)), m_applyEssayTimer(new QTimer(this)) {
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

    m_applyEssayAction->setObjectName(QStringLiteral("ApplyEssayAction"));
    m_initializeDesktopTimer->setObjectName(QStringLiteral("InitializeDesktopTimer"));
    m_initializeDesktopTimer->setInterval(initializeDesktopInterval);
    m_initializeDesktopTimer->setSingleShot(true);
    m_applyEssayTimer->setObjectName(QStringLiteral("ApplyEssayTimer"));
    m_applyEssayTimer->setInterval(applyEssayInterval);

    // The update action is enabled exactly while the option is on; following the check mark
    // keeps it so without looking at it again and again.
    connect(m_muToDesk, &QAction::toggled, m_applyEssayAction, &QAction::setEnabled);
    connect(m_applyEssayAction, &QAction::enabledChanged, m_u1, &QAction::setEnabled);

    const auto run = [this](void (EssayController::*handler)()) {
        return [this, handler] { guarded(m_messages, [&] { (this->*handler)(); }); };
    };
    connect(m_muToDesk, &QAction::triggered, this, run(&EssayController::muToDeskClick));
    connect(m_u1, &QAction::triggered, m_applyEssayAction, &QAction::trigger);
    connect(m_muFont, &QAction::triggered, this, run(&EssayController::muFontClick));
    connect(m_muColor, &QAction::triggered, this, run(&EssayController::muColorClick));
    connect(m_muShowWallPaper, &QAction::triggered, this,
            run(&EssayController::muShowWallPaperClick));
    connect(m_applyEssayAction, &QAction::triggered, this,
            run(&EssayController::applyEssayActionExecute));
    connect(m_initializeDesktopTimer, &QTimer::timeout, this,
            run(&EssayController::initializeDesktopTimerTimer));
    connect(m_applyEssayTimer, &QTimer::timeout, this, run(&EssayController::applyEssayTimerTimer));

    syncFromSettings();
    m_applyEssayAction->setEnabled(m_settings.showToDesk);
    m_u1->setEnabled(m_settings.showToDesk);
}

void EssayController::syncFromSettings() {
    m_muToDesk->setChecked(m_settings.showToDesk);
    m_muShowWallPaper->setChecked(m_settings.showWallPaper);
}

void EssayController::start() {
    m_initializeDesktopTimer->start();
}

void EssayController::checkActiveDesktop() {
    syncFromSettings();
    if (m_settings.showToDesk && findActiveDesktopWindow() != 0) {
        m_messages.showInformation(
            QStringLiteral("ActiveDesktop Exists, Application can not hook the desktop."));
        setShowToDesk(false);
    }
}

void EssayController::detach() {
    if (!m_settings.showToDesk)
        return;
    m_desk.setDeskHook(0);
    m_attached = false;
}

void EssayController::connectButton(QAbstractButton* button) {
    button->setEnabled(m_applyEssayAction->isEnabled());
    connect(m_applyEssayAction, &QAction::enabledChanged, button, &QWidget::setEnabled);
    connect(button, &QAbstractButton::clicked, m_applyEssayAction, &QAction::trigger);
}

QWidget* EssayController::dialogParent() const {
    return m_menu ? m_menu->window() : nullptr;
}

void EssayController::setShowToDesk(bool on) {
    m_settings.showToDesk = on;
    m_muToDesk->setChecked(on);
}

void EssayController::enableSettingItems() {
    const bool on = m_settings.showToDesk;
    m_muFont->setEnabled(on);
    m_muColor->setEnabled(on);
    m_muShowWallPaper->setEnabled(on);
}

// Calls other than the desk hook only go out while the option is on and the layer holds
// the desktop; the second half matters only in the second before the desktop start.
bool EssayController::sending() const {
    return m_settings.showToDesk && m_attached;
}

// Attaches to the desktop. A missing desktop counts as a failed hook: the layer reads a
// window of 0 as "detach", which must not pass for success.
bool EssayController::hookDesktop() {
    const std::uintptr_t view = findDesktopIconView();
    m_attached = view != 0 && m_desk.setDeskHook(view);
    return m_attached;
}

void EssayController::initializeDesktopTimerTimer() {
    m_initializeDesktopTimer->stop();
    if (m_settings.showToDesk && !hookDesktop()) {
        m_messages.showInformation(QStringLiteral("Failed to Hook the Desktop"));
        setShowToDesk(false);
    }
    enableSettingItems();
    applyWallpaperOption();
    m_applyEssayTimer->start();
    applyEssayColors();
    applyEssayFont();
    composeEssay();
}

void EssayController::muToDeskClick() {
    setShowToDesk(!m_settings.showToDesk);
    if (!m_settings.showToDesk) {
        m_desk.setDeskHook(0);
        m_attached = false;
    } else if (findActiveDesktopWindow() != 0) {
        m_messages.showInformation(
            QStringLiteral("ActiveDesktop exists, application can not hook the desktop."));
        setShowToDesk(false);
    }
    if (m_settings.showToDesk && !hookDesktop()) {
        m_messages.showInformation(
            QStringLiteral("Failed to hook the desktop, can not show to desktop."));
        setShowToDesk(false);
    }
    enableSettingItems();
    applyWallpaperOption();
    applyEssayColors();
    applyEssayFont();
    composeEssay();
}

void EssayController::muShowWallPaperClick() {
    m_settings.showWallPaper = !m_settings.showWallPaper;
    m_muShowWallPaper->setChecked(m_settings.showWallPaper);
    applyWallpaperOption();
}

void EssayController::muFontClick() {
    const auto chosen = fontDialog(m_settings.font);
    if (!chosen)
        return;
    m_settings.font = *chosen;
    applyEssayFont();
}

void EssayController::muColorClick() {
    const auto chosen = colorDialog(m_settings.separatorColor);
    if (!chosen)
        return;
    m_settings.separatorColor = *chosen;
    applyEssayColors();
}

void EssayController::applyEssayActionExecute() {
    composeEssay();
}

void EssayController::applyEssayTimerTimer() {
    m_refreshReminders();
    composeEssay();
}

void EssayController::composeEssay() {
    if (!sending())
        return;
    const std::vector<std::string> lines = kelvaro::composeEssay(m_gatherInput());
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_desk.setEssay(static_cast<int>(i), QString::fromStdString(lines[i]));
    m_desk.setEssayCount(static_cast<int>(lines.size()));
}

void EssayController::applyWallpaperOption() {
    if (sending())
        m_desk.setShowDesktopWallPaper(m_settings.showWallPaper);
}

void EssayController::applyEssayColors() {
    if (!sending())
        return;
    // The layer takes plain colours only; a system colour from the settings is resolved
    // against the current palette each time, so it follows a theme change.
    const QPalette palette = QApplication::palette();
    m_desk.setEssayColor(plainColor(m_settings.separatorColor, palette),
                         plainColor(m_settings.font.color, palette));
}

void EssayController::applyEssayFont() {
    if (!sending())
        return;
    m_desk.setEssayFont(toQFont(m_settings.font));
    applyEssayColors();
}

} // namespace kelvaro
