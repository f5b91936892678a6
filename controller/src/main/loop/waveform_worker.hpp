// Reads user-view waveforms on a thread of its own: a redraw of a large object costs the main
// loop a handle and a hand-back, never the read itself. The thread touches only the read's own
// handle; the finished picture goes back to the loop's executor and is left for its layer
// under the controller lock.
//
//   WaveformWorker waveforms(executor, state_lock);
//   view->render(canvas, &waveforms);  // each frame, under the lock
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

#include "main/loop/async_mutex.hpp"
#include "userview/waveform.hpp"

namespace app {

class WaveformWorker final : public userview::WaveformReader {
 public:
  WaveformWorker(boost::asio::any_io_executor loop, AsyncMutex& state_lock)
      : loop_(std::move(loop)), state_lock_(state_lock) {}
  // A read still in progress ends at its next chunk; its picture is not handed back.
  ~WaveformWorker() override;

  void start(userview::WaveformRead read) override;

 private:
  boost::asio::any_io_executor loop_;
  AsyncMutex& state_lock_;
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool thread_{1};  // last: joined before the rest goes
};

}  // namespace app
