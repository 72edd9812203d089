#pragma once

#include "core/calendar/anniversary_list.h"
#include "core/places/open_place_names.h"
#include "core/places/places_document.h"
#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "core/shell/settings.h"
#include "core/shell/step_sequence.h"
#include "core/text/code_page.h"
#include "core/trivia/trivia_list.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/settings_store.h"

#include <QMainWindow>
#include <QMap>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QSystemTrayIcon;

namespace kelvaro {

class AnniversaryPage;
class Clock;
class DeskLayer;
class LunarTodayLabel;
class MessageService;
class NavBar;
class PlaceSelector;
class PlacesPage;
class TriviaPage;
class EssayController;

// What the main window needs from the outside world; tests pass recorders.
struct ShellServices {
    MessageService& messages;
    DeskLayer& desk;
    const Clock& clock;
    std::function<void(const QUrl&)> openUrl;
    std::function<bool()> systemTrayAvailable;
};

// The one main window: it owns every list and document for the life of the process, runs
// the start-up and save sequences, and hides instead of closing.
class MainForm final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int clientWidth = 921;
    static constexpr int clientHeight = 600;
    // The pages, in the order ShowPage hides them.
    static const QStringList pageNames;
    static const QString helpFileName;
    static const std::filesystem::path archiveFile;

    explicit MainForm(ShellServices services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The creation sequence: every subsystem loads its data, each step under its own guard.
    void formCreate();
    // Writes the settings and every data file; false when a step failed (each failure is shown).
    bool saveAll();
    // SaveAll, then detach the essay. False (and nothing detached) when saving failed.
    bool releaseDesktop();
    // The close path: false when saving failed, and the program then keeps running.
    bool formClose();
    // Logout, shutdown, SIGTERM: save what can be saved, detach and end without asking.
    void endSession();

    void showPage(const QString& page);
    // Replaces the placeholder page of the same objectName.
    void installPage(QGroupBox* page);
    QGroupBox* page(const QString& name) const;
    QString visiblePage() const;

    QStringList startupStepNames() { return names(startupSequence()); }
    QStringList saveStepNames() { return names(saveSequence()); }

    NavBar* navBar() const { return navBar_; }
    QMenu* desktopMenu() const { return desktopMenu_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    AboutDialog* aboutDialog() const { return about_; }
    Settings& settings() { return settings_; }
    const CodePage& codePage() const { return codePage_; }
    bool isClosed() const { return closed_; }

    // RefreshReminders: the reminder lines and today's label, from the anniversaries and now.
    void refreshReminders();
    const std::vector<std::string>& reminderLines() const { return reminderLines_; }
    QString lunarTodayText() const;
    AnniversaryList& anniversaries() { return anniversaries_; }
    PlacesDocument& placesDocument() { return placesDocument_; }
    PlacesList& placesList() { return placesList_; }
    OpenPlaceNames& openPlaceNames() { return openPlaceNames_; }
    PlaceSelector* placeSelector() const { return placeSelector_; }
    TriviaList& trivia() { return trivia_; }
    TriviaPage* triviaPage() const { return triviaPage_; }
    EssayController* essay() const { return essay_; }

public slots:
    void muSaveClick();
    void muExitClick();
    void pmExitKelvaroClick();
    void pmShowUIClick();
    void muAboutClick();
    void helpFileClick();

signals:
    // The program is to end (the close went through or the session ends).
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Route {
        QString page;
        std::function<void()> extra;
    };

    void buildMenus();
    void buildTray();
    void buildPages();
    void navigate(const QString& item);
    void exitProgram();
    void hideToBackground();
    bool trayAvailable() const;
    void applyCodePage();
    bool saveAll(const StepSequence::FailureHandler& onFailure);
    bool releaseDesktop(const StepSequence::FailureHandler& onFailure);
    StepSequence startupSequence();
    StepSequence saveSequence();
    StepSequence::FailureHandler showFailures() const;
    static QStringList names(const StepSequence& steps);

    ShellServices services_;
    SettingsStore store_;
    Settings settings_;
    CodePage codePage_;

    NavBar* navBar_ = nullptr;
    QWidget* pageArea_ = nullptr;
    QMap<QString, QGroupBox*> pages_;
    QMap<QString, Route> routes_;
    QMenu* desktopMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    AboutDialog* about_ = nullptr;

    TriviaList trivia_;
    TriviaPage* triviaPage_ = nullptr;
    EssayController* essay_ = nullptr;
    PlacesDocument placesDocument_;
    PlacesList placesList_;
    PlacesEditor placesEditor_{placesDocument_, placesList_};
    OpenPlaceNames openPlaceNames_;
    PlacesPage* placesPage_ = nullptr;
    PlaceSelector* placeSelector_ = nullptr;
    AnniversaryList anniversaries_;
    std::vector<std::string> reminderLines_;
    AnniversaryPage* anniversaryPage_ = nullptr;
    LunarTodayLabel* lunarTodayLabel_ = nullptr;

    bool created_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

} // namespace kelvaro
