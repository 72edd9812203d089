#include "desk/x11_desk_layer.h"

#include "desk/essay_window.h"
#include "desk/x11_support.h"

#include <QGuiApplication>
#include <QScreen>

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
    return m_window.get();
}

void X11DeskLayer::setMainWindow(std::uintptr_t window) {
    m_mainWindow = window;
}

bool X11DeskLayer::setDeskHook(std::uintptr_t view) {
    if (view == 0) {
        m_attached = false;
        m_view = 0;
        watchStacking(false);
        if (m_window)
            m_window->hide();
        return true;
    }
    if (!x11::available() || !x11::windowExists(static_cast<x11::WindowId>(view)))
        return false;

    // Translucency needs a compositor; the visual is chosen when the window is made, so a
    // window made for the other case is replaced.
    const bool translucent = x11::compositorRunning();
    if (!m_window || m_window->translucent() != translucent)
        createWindow(translucent);
    m_view = view;
    m_attached = true;
    watchStacking(view != x11::rootWindow());
    refresh();
    return true;
}

void X11DeskLayer::setShowDesktopWallPaper(bool show) {
    m_renderer.setOpaquePanel(!show);
    m_renderDirty = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) {
    m_renderer.setColors(fromBgr(separatorColor), fromBgr(textColor));
    m_renderDirty = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssayFont(const QFont& font) {
    m_renderer.setFont(font);
    m_renderDirty = true;
    scheduleRefresh();
}

void X11DeskLayer::setEssay(int index, const QString& line) {
    if (index < 0 || index >= lineLimit)
        return;
    if (index >= m_pending.size())
        m_pending.resize(index + 1);
    m_pending[index] = line;
}

void X11DeskLayer::setEssayCount(int count) {
    count = qBound(0, count, lineLimit);
    m_shown = m_pending.mid(0, count);
    while (m_shown.size() < count)
        m_shown << QString();
    refresh();
}

void X11DeskLayer::createWindow(bool translucent) {
    m_window = std::make_unique<EssayWindow>(translucent);
    m_renderDirty = true;
    m_shaped = false;
    // The window must exist on the server before its desktop properties can be set.
    m_window->winId();
    applyDesktopProperties();
}

void X11DeskLayer::applyDesktopProperties() {
    const auto id = static_cast<x11::WindowId>(m_window->winId());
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
    if (!m_attached || m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void X11DeskLayer::refresh() {
    m_refreshPending = false;
    if (!m_attached || !m_window)
        return;
    if (m_shown.isEmpty()) {
        m_window->hide();
        return;
    }
    const auto id = static_cast<x11::WindowId>(m_window->winId());
    // Every new shape makes the window manager reshape its frame, which is slow for the
    // many small rectangles of text. The timer mostly brings the same essay again, so
    // unchanged content is only repainted.
    if (m_renderDirty || m_shown != m_renderedLines) {
        const QImage image = m_renderer.render(m_shown, m_window->devicePixelRatio());
        if (image != m_window->image()) {
            m_window->setImage(image, m_renderer.backdropColor());
            m_window->resize(image.deviceIndependentSize().toSize());
            const bool shaped = !m_window->translucent() && !m_renderer.opaquePanel();
            // A one-pixel rim of the backdrop around the text keeps it readable on any
            // wallpaper, and the smoother outline halves the rectangles of the shape.
            if (shaped)
                x11::setBoundingMask(id, image, 1);
            else if (m_shaped)
                x11::clearBoundingShape(id);
            m_shaped = shaped;
        }
        m_renderedLines = m_shown;
        m_renderDirty = false;
    }
    place();

    if (!m_window->isVisible()) {
        // A window manager drops the states of a withdrawn window; set them again.
        applyDesktopProperties();
        m_window->show();
        if (m_view != x11::rootWindow())
            x11::restackAbove(id, static_cast<x11::WindowId>(m_view));
    }
    m_window->update();
    x11::flush();
}

void X11DeskLayer::watchStacking(bool watch) {
    if (watch == m_watchingStacking || !qGuiApp)
        return;
    m_watchingStacking = watch;
    if (watch) {
        x11::watchRootProperties();
        qGuiApp->installNativeEventFilter(this);
    } else {
        qGuiApp->removeNativeEventFilter(this);
        m_restackPending = false;
    }
}

bool X11DeskLayer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || m_restackPending ||
        !x11::isRootPropertyChange(message, "_NET_CLIENT_LIST_STACKING"))
        return false;
    // Looked at once the burst of events of one change has been handled.
    m_restackPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_restackPending)
                keepAboveView();
        },
        Qt::QueuedConnection);
    return false;
}

void X11DeskLayer::keepAboveView() {
    m_restackPending = false;
    if (!m_attached || !m_window || !m_window->isVisible() || m_view == x11::rootWindow())
        return;
    const auto id = static_cast<x11::WindowId>(m_window->winId());
    const auto view = static_cast<x11::WindowId>(m_view);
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

void X11DeskLayer::place() {
    if (!m_window || !m_screen)
        return;
    const QRect area = m_screen->availableGeometry();
    m_window->setScreen(m_screen);
    m_window->setPosition(area.right() + 1 - margin - m_window->width(), area.top() + margin);
}

void X11DeskLayer::watchScreen(QScreen* screen) {
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (!screen)
        return;
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { place(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] {
        m_renderDirty = true;
        refresh();
    });
}

} // namespace kelvaro
