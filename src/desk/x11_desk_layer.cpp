// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/x11_desk_layer.h"

#include "desk/essay_shape.h"
#include "desk/essay_window.h"
#include "desk/x11_support.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace kelvaro {

namespace {

QColor fromBgr(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace

X11DeskLayer::X11DeskLayer(QObject* parent) : QObject(parent) {
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
            watchScreen(screen);
            refresh();
        });
        watchScreen(QGuiApplication::primaryScreen());
    }
}

X11DeskLayer::~X11DeskLayer() {
    watchStacking(false);
}

QWindow* X11DeskLayer::essayWindow() const {
    return window_.get();
}

void X11DeskLayer::setMainWindow(std::uintptr_t window) {
    mainWindow_ = window;
}

bool X11DeskLayer::setDeskHook(std::uintptr_t view) {
    if (view == 0) {
        attached_ = false;
        view_ = 0;
        watchStacking(false);
        if (window_)
            window_->hide();
        return true;
    }
    if (!x11::available() || !x11::windowExists(static_cast<x11::WindowId>(view)))
        return false;

    // Translucency needs a compositor; the visual is chosen when the window is made, so a
    // window made for the other case is replaced.
    const bool translucent = x11::compositorRunning();
    if (!window_ || window_->translucent() != translucent)
        createWindow(translucent);
    view_ = view;
    attached_ = true;
    // The root's properties tell of a new wallpaper as well as of the stacking.
    watchStacking(true);
    refresh();
    return true;
}

void X11DeskLayer::setShowDesktopWallPaper(bool show) {
    renderer_.setOpaquePanel(!show);
    renderDirty_ = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) {
    renderer_.setColors(fromBgr(separatorColor), fromBgr(textColor));
    renderDirty_ = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssayFont(const QFont& font) {
    renderer_.setFont(font);
    renderDirty_ = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssay(int index, const QString& line) {
    if (index < 0 || index >= lineLimit)
        return;
    if (index >= pending_.size())
        pending_.resize(index + 1);
    pending_[index] = line;
}

void X11DeskLayer::setEssayCount(int count) {
    count = qBound(0, count, lineLimit);
    shown_ = pending_.mid(0, count);
    while (shown_.size() < count)
        shown_ << QString();
    refresh();
}

void X11DeskLayer::createWindow(bool translucent) {
    window_ = std::make_unique<EssayWindow>(translucent);
    renderDirty_ = true;
    shaped_ = false;
    // The window must exist on the server before its desktop properties can be set.
    window_->winId();
    applyDesktopProperties();
}

void X11DeskLayer::applyDesktopProperties() {
    const auto id = static_cast<x11::WindowId>(window_->winId());
    x11::setAtomListProperty(id, "_NET_WM_WINDOW_TYPE",
                             {QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")});
    x11::setAtomListProperty(
        id, "_NET_WM_STATE",
        {QStringLiteral("_NET_WM_STATE_BELOW"), QStringLiteral("_NET_WM_STATE_STICKY"),
         QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")});
    x11::setCardinalProperty(id, "_NET_WM_DESKTOP", 0xFFFFFFFF);
    x11::clearInputShape(id);
}

void X11DeskLayer::scheduleRefresh() {
    if (!attached_ || refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (refreshPending_)
                refresh();
        },
        Qt::QueuedConnection);
}

void X11DeskLayer::refresh() {
    refreshPending_ = false;
    if (!attached_ || !window_)
        return;
    if (shown_.isEmpty()) {
        window_->hide();
        return;
    }
    const auto id = static_cast<x11::WindowId>(window_->winId());
    // Every new shape makes the window manager reshape its frame, which is slow for the
    // many small rectangles of text. The timer mostly brings the same essay again, so
    // unchanged content is only repainted.
    const QSize bounds = essayBounds();
    bool changed = false;
    if (renderDirty_ || shown_ != renderedLines_ || bounds != renderer_.maximumSize()) {
        renderer_.setMaximumSize(bounds);
        const QImage image = renderer_.render(shown_, window_->devicePixelRatio());
        if (renderDirty_ || image != renderedImage_) {
            renderedImage_ = image;
            const QImage shown = overWallpaper(image);
            window_->setImage(shown, renderer_.backdropColor());
            window_->resize(image.deviceIndependentSize().toSize());
            // Without a compositor and without a published wallpaper the window is cut to
            // boxes around its runs of text, with a rim of the backdrop.
            const bool shaped = !window_->translucent() && !renderer_.opaquePanel() &&
                                shown.cacheKey() == image.cacheKey();
            if (shaped)
                x11::setBoundingRectangles(id, essayShape(image, 2));
            else if (shaped_)
                x11::clearBoundingShape(id);
            shaped_ = shaped;
            changed = true;
        }
        renderedLines_ = shown_;
        renderDirty_ = false;
    }
    place();

    if (!window_->isVisible()) {
        // A window manager drops the states of a withdrawn window; set them again.
        applyDesktopProperties();
        window_->show();
        if (view_ != x11::rootWindow())
            x11::restackAbove(id, static_cast<x11::WindowId>(view_));
        changed = true;
    }
    // The five-minute tick mostly brings the same essay: nothing to paint then.
    if (changed)
        window_->update();
    x11::flush();
}

QImage X11DeskLayer::overWallpaper(const QImage& essay) {
    if (window_->translucent() || renderer_.opaquePanel() || !screen_)
        return essay;
    const qreal ratio = window_->devicePixelRatio();
    const QRect area = screen_->availableGeometry();
    const QRect areaPixels(area.topLeft() * ratio, area.size() * ratio);
    const QRect under(positionFor(essay.deviceIndependentSize().toSize()) * ratio, essay.size());
    // No wallpaper is published on this screen: nothing to read until one is.
    if (wallpaper_.isNull() && wallpaperScreen_ == areaPixels)
        return essay;
    if (wallpaperScreen_ != areaPixels || !wallpaperArea_.contains(under)) {
        // Only the part under the essay is kept, grown to whole steps leftwards and downwards,
        // where the essay grows, so that a few more lines or a longer one need no new read.
        // The half of the screen the essay may take would be megabytes for a few lines.
        const int step = std::max(1, int(wallpaperStep * ratio));
        const auto whole = [step](int length) { return (length + step - 1) / step * step; };
        QRect grown = under;
        grown.setLeft(under.right() + 1 - whole(under.width()));
        grown.setHeight(whole(under.height()));
        wallpaperArea_ = grown & areaPixels;
        wallpaperScreen_ = areaPixels;
        wallpaper_ = x11::rootBackground(wallpaperArea_);
    }
    if (wallpaper_.isNull() || !wallpaperArea_.contains(under))
        return essay;
    QImage shown = wallpaper_.copy(QRect(under.topLeft() - wallpaperArea_.topLeft(), essay.size()))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shown);
    painter.drawImage(QPoint(0, 0), essay);
    painter.end();
    shown.setDevicePixelRatio(essay.devicePixelRatio());
    return shown;
}

void X11DeskLayer::watchStacking(bool watch) {
    if (watch == watchingStacking_ || !qGuiApp)
        return;
    watchingStacking_ = watch;
    if (watch) {
        x11::watchRootProperties();
        qGuiApp->installNativeEventFilter(this);
    } else {
        qGuiApp->removeNativeEventFilter(this);
        restackPending_ = false;
    }
}

bool X11DeskLayer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    if (x11::isRootPropertyChange(message, "_XROOTPMAP_ID") ||
        x11::isRootPropertyChange(message, "ESETROOT_PMAP_ID")) {
        // A new wallpaper: read again at the next paint of the essay.
        wallpaperScreen_ = QRect();
        renderDirty_ = true;
        scheduleRefresh();
        return false;
    }
    if (restackPending_ || !x11::isRootPropertyChange(message, "_NET_CLIENT_LIST_STACKING"))
        return false;
    // Looked at once the burst of events of one change has been handled.
    restackPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (restackPending_)
                keepAboveView();
        },
        Qt::QueuedConnection);
    return false;
}

void X11DeskLayer::keepAboveView() {
    restackPending_ = false;
    if (!attached_ || !window_ || !window_->isVisible() || view_ == x11::rootWindow())
        return;
    const auto id = static_cast<x11::WindowId>(window_->winId());
    const auto view = static_cast<x11::WindowId>(view_);
    const QList<x11::WindowId> stacking = x11::clientStacking();
    const qsizetype own = stacking.indexOf(id);
    const qsizetype desktop = stacking.indexOf(view);
    // Only a desktop window above the essay is answered, so the restack's own change of
    // the stacking comes back as a no-op instead of a loop.
    if (own < 0 || desktop < 0 || own > desktop)
        return;
    x11::restackAbove(id, view);
    x11::flush();
}

QSize X11DeskLayer::essayBounds() const {
    if (!screen_)
        return {};
    // Half the width leaves the other half of the desktop, where icons and windows usually
    // start, free of text however long a line is.
    const QRect area = screen_->availableGeometry();
    return {area.width() / 2 - margin, area.height() - 2 * margin};
}

QPoint X11DeskLayer::positionFor(const QSize& size) const {
    const QRect area = screen_->availableGeometry();
    return {std::max(area.left() + margin, area.right() + 1 - margin - size.width()),
            area.top() + margin};
}

void X11DeskLayer::place() {
    if (!window_ || !screen_)
        return;
    window_->setScreen(screen_);
    window_->setPosition(positionFor(window_->size()));
}

void X11DeskLayer::watchScreen(QScreen* screen) {
    if (screen_)
        disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen;
    if (!screen)
        return;
    // A smaller area may leave less room for the lines, so the essay is laid out again.
    connect(screen, &QScreen::availableGeometryChanged, this, [this] {
        renderDirty_ = true;
        refresh();
    });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] {
        renderDirty_ = true;
        refresh();
    });
}

} // namespace kelvaro
