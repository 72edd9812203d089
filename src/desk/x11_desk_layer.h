// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desk/desk_layer.h"
#include "desk/essay_renderer.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QStringList>
#include <memory>

class QScreen;
class QWindow;

namespace kelvaro {

class EssayWindow;

// Shows the essay in a frameless desktop-type window at the top right of the primary
// screen: below every other window, on all workspaces, out of the taskbar and pager, never
// focused, and letting every click through to what lies under it. Over a file manager's
// desktop window it stays just above that window, which some file managers raise when the
// desktop is clicked.
class X11DeskLayer final : public QObject, public DeskLayer, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11DeskLayer(QObject* parent = nullptr);
    ~X11DeskLayer() override;

    void setMainWindow(std::uintptr_t window) override;
    bool setDeskHook(std::uintptr_t view) override;
    void setShowDesktopWallPaper(bool show) override;
    void setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) override;
    void setEssayFont(const QFont& font) override;
    void setEssay(int index, const QString& line) override;
    void setEssayCount(int count) override;

    bool isAttached() const { return attached_; }
    const QStringList& shownLines() const { return shown_; }
    // The window that shows the essay, once the layer has been attached.
    QWindow* essayWindow() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The essay takes at least this many lines; later indexes up to the limit are kept too.
    static constexpr int lineLimit = 1024;
    // Distance from the edges of the screen's available area.
    static constexpr int margin = 24;
    // The wallpaper kept under the essay grows in steps of this many pixels.
    static constexpr int wallpaperStep = 128;

private:
    void createWindow(bool translucent);
    void applyDesktopProperties();
    void refresh();
    void scheduleRefresh();
    void place();
    // Where the essay of this size stands: at the top right of the available area.
    QPoint positionFor(const QSize& size) const;
    // The image the window shows: the essay over the wallpaper under it when the wallpaper
    // is published (one plain window, no shape), else the essay alone.
    QImage overWallpaper(const QImage& essay);
    // The most room the essay may take on the current screen.
    QSize essayBounds() const;
    void watchScreen(QScreen* screen);
    void watchStacking(bool watch);
    void keepAboveView();

    std::unique_ptr<EssayWindow> window_;
    EssayRenderer renderer_;
    QStringList pending_;
    QStringList shown_;
    std::uintptr_t mainWindow_ = 0;
    std::uintptr_t view_ = 0;
    bool attached_ = false;
    bool refreshPending_ = false;
    bool watchingStacking_ = false;
    bool restackPending_ = false;
    // The image no longer matches the font, colours or wallpaper option.
    bool renderDirty_ = true;
    QStringList renderedLines_;
    QImage renderedImage_;
    bool shaped_ = false;
    // The wallpaper under the essay and a little beyond, read again for a new wallpaper,
    // a new screen or an essay that outgrew it. The screen's area in pixels it was read for;
    // empty when it is to be read again.
    QImage wallpaper_;
    QRect wallpaperArea_;
    QRect wallpaperScreen_;
    QScreen* screen_ = nullptr;
};

} // namespace kelvaro
