// SPDX-License-Identifier: GPL-3.0-or-later
// The full essay refresh: compose 54 lines, send them to the desktop layer and repaint.
// The X11 cases need a display (run under Xvfb); the others run anywhere.
#include "core/essay/compose_essay.h"
#include "desk/desktop_lookup.h"
#include "desk/essay_renderer.h"
#include "desk/essay_window.h"
#include "desk/x11_desk_layer.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace kelvaro;

namespace {

// Enough of everything to fill the essay to its 54 lines.
EssayInput fullInput() {
    EssayInput input;
    input.dateLabel = "2024-05-01 Wednesday, the twenty-third day of the third lunar month";
    for (int i = 0; i < 10; ++i)
        input.reminderLines.push_back("In " + std::to_string(i + 1) +
                                      " days is someone's birthday");
    for (int i = 0; i < 30; ++i)
        input.jobRows.push_back(
            {"Job number " + std::to_string(i) + " with a typical caption", false});
    for (int i = 0; i < 30; ++i)
        input.triviaRows.push_back({"Trivia " + std::to_string(i) + ": buy bread and milk", false});
    return input;
}

void sendLines(DeskLayer& layer, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        layer.setEssay(static_cast<int>(i), QString::fromStdString(lines[i]));
    layer.setEssayCount(static_cast<int>(lines.size()));
}

void BM_ComposeEssay(benchmark::State& state) {
    const EssayInput input = fullInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(composeEssay(input));
    state.counters["lines"] = static_cast<double>(composeEssay(input).size());
}
BENCHMARK(BM_ComposeEssay);

void BM_RenderEssay(benchmark::State& state) {
    QStringList lines;
    for (const auto& line : composeEssay(fullInput()))
        lines << QString::fromStdString(line);
    EssayRenderer renderer;
    renderer.setOpaquePanel(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(lines));
}
BENCHMARK(BM_RenderEssay)->ArgName("panel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A wallpaper published as desktop setters do (_XROOTPMAP_ID), for as long as it lives.
class PublishedWallpaper {
public:
    PublishedWallpaper() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        pixmap_ = xcb_generate_id(c_);
        xcb_create_pixmap(c_, screen->root_depth, pixmap_, root_, screen->width_in_pixels,
                          screen->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        const uint32_t colour[] = {0x2E8B57};
        xcb_create_gc(c_, gc, pixmap_, XCB_GC_FOREGROUND, colour);
        const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
        xcb_poly_fill_rectangle(c_, pixmap_, gc, 1, &all);
        xcb_free_gc(c_, gc);
        property_ = internAtom("_XROOTPMAP_ID");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, property_, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap_);
        xcb_aux_sync();
    }
    ~PublishedWallpaper() {
        if (xcb_connection_has_error(c_)) {
            xcb_disconnect(c_);
            return;
        }
        xcb_delete_property(c_, root_, property_);
        xcb_free_pixmap(c_, pixmap_);
        xcb_aux_sync();
        xcb_disconnect(c_);
    }

private:
    xcb_atom_t internAtom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }
    // Every request done before the layer looks.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_pixmap_t pixmap_ = 0;
    xcb_atom_t property_ = XCB_ATOM_NONE;
};

// Compose, send and wait until the window has painted the essay. "changed" ticks one trivia
// row on and off, so every refresh brings new lines; otherwise each tick brings the same
// lines, as the five-minute timer mostly does, and nothing is to be painted. "wallpaper"
// publishes a wallpaper first, so that without a compositor the essay is drawn over it in a
// plain window instead of a window cut to its text.
void BM_FullRefreshOnX11(benchmark::State& state) {
    std::optional<PublishedWallpaper> wallpaper;
    if (state.range(2) != 0)
        wallpaper.emplace();
    X11DeskLayer layer;
    const auto view = findDesktopIconView();
    if (view == 0 || !layer.setDeskHook(view)) {
        state.SkipWithError("no X11 desktop (run under Xvfb)");
        return;
    }
    layer.setShowDesktopWallPaper(state.range(0) == 0);
    layer.setEssayColor(0x0000FF00, 0x00FFFFFF);
    layer.setEssayFont(QFont(QStringLiteral("Sans"), 11));
    EssayInput input = fullInput();
    const bool changed = state.range(1) != 0;
    sendLines(layer, composeEssay(input));
    QCoreApplication::processEvents();
    auto* window = static_cast<EssayWindow*>(layer.essayWindow());
    const int paintedBefore = window->paintCount();
    for (auto _ : state) {
        const int painted = window->paintCount();
        if (!changed) {
            sendLines(layer, composeEssay(input));
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            continue;
        }
        input.triviaRows[3].ticked = !input.triviaRows[3].ticked;
        sendLines(layer, composeEssay(input));
        QDeadlineTimer deadline(1000);
        while (window->paintCount() == painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (window->paintCount() == painted) {
            state.SkipWithError("the window did not repaint");
            break;
        }
    }
    state.counters["lines"] = static_cast<double>(layer.shownLines().size());
    state.counters["paints"] = window->paintCount() - paintedBefore;
    layer.setDeskHook(0);
}
BENCHMARK(BM_FullRefreshOnX11)
    ->ArgNames({"panel", "changed", "wallpaper"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Repaint as soon as asked, so the wait measures work and not the idle delay.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
