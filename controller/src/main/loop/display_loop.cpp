// The display loop: every 23 ms (plus the pass's own time) one whole frame is drawn under the
// controller lock, its knob colours and screen echo sent, the frame queued for the display
// port and the command queue drained.
#include <boost/asio/this_coro.hpp>

#include "controller/process_cmds.hpp"
#include "controller/state_controller.hpp"
#include "display/display_canvas.hpp"
#include "display/rode_rizalay.hpp"
#include "display/splash.hpp"
#include "display/text_renderer.hpp"
#include "main/loop/jack_figures.hpp"
#include "main/loop/main_loop.hpp"
#include "main/loop/screen_echo.hpp"
#include "main/loop/waveform_worker.hpp"
#include "main/pause.hpp"
#include "util/osc_packet.hpp"
#include "util/syslog.hpp"

namespace app {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// The JACK cycle takes a queued frame within a few milliseconds; a display port that has
// taken nothing for this long is stalled, and its frames are dropped rather than stopping
// the whole main thread.
constexpr auto FRAME_SEND_LIMIT = 1s;
constexpr auto FRAME_SEND_POLL = 1ms;

// Queues the frame for the display port, waiting while the previous one is still queued.
// False when the port took nothing within the limit (the frame is dropped).
asio::awaitable<bool> send_frame(rt::FrameMailbox& mailbox, const display::DrawCommand& frame) {
  const auto deadline = std::chrono::steady_clock::now() + FRAME_SEND_LIMIT;
  while (!mailbox.try_put(frame)) {
    if (std::chrono::steady_clock::now() >= deadline) co_return false;
    co_await pause(FRAME_SEND_POLL);
  }
  co_return true;
}

}  // namespace

asio::awaitable<void> display_loop(MainLoop& loop) {
  controller::StateController& state = loop.state;
  display::RodeRizalay screen;
  display::Terminal terminal;
  bool stalled = false;
  WaveformWorker waveforms(co_await asio::this_coro::executor, loop.state_lock);

  while (loop.running.load(std::memory_order_relaxed)) {
    co_await pause(loop.frame_period);
    auto guard = co_await loop.state_lock.lock();

    const JackFigures jack = read_jack_figures(loop.jack, loop.control);
    state.update_jack(jack.cpu_load_percent, jack.transport);
    const controller::TopState top = state.machines().top_machine.state;
    state.device().knob_colours.wanted.fill(midi::Rgb{});

    terminal.clear();
    controller::FrameOutputs out;
    terminal.draw(screen, [&](display::TextGrid& grid, uint64_t frame_count) {
      out = controller::draw_frame(grid, frame_count, state, top, loop.runner.render_main,
                                   std::chrono::steady_clock::now());
    });

    if (out.load_initial) {
      state.session().initial_sent = true;
      co_await state.send_osc(util::osc_packet("/vorn/inst/control/sets/load/initial"));
    }

    if (out.splash) {
      display::draw_bitmap(screen, display::splash_bitmap(), {0, 0});
    } else if (userview::UserView* view =
                   out.user_view ? userview::view_at(state.user_views(), *out.user_view)
                                 : nullptr) {
      // Over the text: a user view is picked by its position among the views.
      display::DisplayCanvas canvas(screen);
      view->render(canvas, &waveforms);
    }

    state.device().knob_colours.send_changed(state.device().device_tx);

    if (out.screen && should_echo(state.device().shown_screen, *out.screen)) {
      state.device().shown_screen = out.screen;
      co_await state.send_osc(show_message(*out.screen));
    }

    if (co_await send_frame(loop.shared.frame, screen.frame())) {
      stalled = false;
    } else if (!stalled) {
      stalled = true;
      loop.log.error("display port took no frame for 1 s; dropping frames");
    }

    co_await controller::process_cmds(state);
    const bool quit = state.session().quit;
    guard.unlock();

    if (quit) {
      co_await pause(1s);
      loop.running.store(false, std::memory_order_relaxed);
      co_return;
    }
  }
}

}  // namespace app
