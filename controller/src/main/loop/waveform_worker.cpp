// Waveform reads off the main loop.
#include "main/loop/waveform_worker.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <memory>
#include <utility>
#include <vector>

namespace app {

namespace asio = boost::asio;

namespace {

// Runs on the loop's executor, so the picture and the done flag are written only under the
// controller lock, like the rest of the state.
asio::awaitable<void> hand_back(AsyncMutex& state_lock,
                                std::shared_ptr<userview::PendingWaveform> out,
                                std::vector<uint8_t> picture) {
  auto guard = co_await state_lock.lock();
  out->picture = std::move(picture);
  out->done = true;
}

}  // namespace

// stopping_ is set first, so a read in progress ends at its next chunk and skips its hand-back.
// stop then drops queued reads, and join waits for the running one before the members it uses are
// destroyed.
WaveformWorker::~WaveformWorker() {
  stopping_ = true;
  thread_.stop();  // reads not yet begun are dropped
  thread_.join();
}

void WaveformWorker::start(userview::WaveformRead read) {
  asio::post(thread_, [this, read = std::move(read)]() mutable {
    std::vector<uint8_t> picture =
        userview::waveform_picture(read.object, read.kind, read.sample_count, &stopping_);
    // A read cut short by the destructor is not handed back. `this` is still valid here because
    // the destructor joins the thread first.
    if (stopping_) return;
    asio::co_spawn(loop_, hand_back(state_lock_, std::move(read.out), std::move(picture)),
                   asio::detached);
  });
}

}  // namespace app
