// Drives one patch library offline as the runner would: loads it, creates the patcher, links
// the engine, initializes and prepares it, and runs blocks with every scheduled event and
// timed input delivered between blocks at its time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/engine.hpp"
#include "host/patch_library.hpp"
#include "host/preset_state.hpp"

namespace vornhost {

using LogSink = std::function<void(VORN::LogLevel, const char*)>;

class Host {
 public:
  // Loads the library and creates its patcher (not yet initialized). Null with a message in
  // error when the file is not a patch library.
  static std::unique_ptr<Host> load(const std::string& path, std::string& error);

  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // Where messages out of the patch and its log lines go; set before start() to see the
  // messages of initialization. Without a log sink the library logs to standard output.
  void set_message_sink(MessageSink sink) { engine_.set_sink(std::move(sink)); }
  void set_log_sink(LogSink sink);

  // Links the engine and initializes the patcher, which is not prepared yet.
  void initialize();
  // initialize(), then prepare().
  void start(double sample_rate = 48000, std::size_t max_block_size = 128);
  // Prepares again (a changed rate or block size, or forced).
  void prepare(double sample_rate, std::size_t max_block_size, bool force = false);

  // Processes frames of audio in blocks of at most the prepared maximum. Before each block
  // every event due within it is delivered; the engine's time is the block's start. Does
  // nothing before start().
  void process(const double* const* inputs, std::size_t num_inputs, double* const* outputs,
               std::size_t num_outputs, std::size_t frames);
  // Delivers the events due before end_ms without processing audio.
  void deliver_events(double end_ms);

  // Timed input, delivered through the patcher's event interface at time_ms.
  void set_parameter(std::size_t index, double value, double time_ms);
  void set_parameter_normalized(std::size_t index, double normalized, double time_ms);
  void send_midi(double time_ms, const std::uint8_t* bytes, std::size_t length, int port = 0);
  void send_number(VORN::MessageTag tag, VORN::MessageTag object, double value, double time_ms);
  void send_bang(VORN::MessageTag tag, VORN::MessageTag object, double time_ms);
  void send_list(VORN::MessageTag tag, VORN::MessageTag object, const std::vector<double>& values,
                 double time_ms);

  // Transport as the runner announces it.
  void send_tempo(double bpm, double time_ms);
  void send_transport(VORN::TransportState state, double time_ms);
  void send_beat_time(double beats, double time_ms);
  void send_time_signature(long numerator, long denominator, double time_ms);

  // Replaces the memory of the patcher's data reference index with frames x channels samples
  // held by the host (interleaved, zero-filled), as the runner does when it loads a file into
  // a buffer, and announces it at once with processDataViewUpdate. Returns the samples (valid
  // while the host lives), or null when the patcher has no such reference.
  double* replace_data(VORN::DataRefIndex index, std::size_t frames, std::size_t channels);
  // Announces a change of a data reference's contents at time_ms.
  void send_data_view_update(VORN::DataRefIndex index, double time_ms);

  // The index of the parameter with that id (or name), if the patcher has one.
  std::optional<std::size_t> parameter_index(std::string_view id) const;

  void get_preset(PresetState& state) { patcher_->getPreset(state); }
  void set_preset(PresetState& state, double time_ms) { patcher_->setPreset(time_ms, state); }

  // The text of a tag or object id, or its number when the patcher does not know it.
  std::string tag_text(VORN::MessageTag tag) const;

  VORN::PatcherInterface& patcher() { return *patcher_; }
  const VORN::PatcherInterface& patcher() const { return *patcher_; }
  HostEngine& engine() { return engine_; }
  const PatchLibrary& library() const { return *library_; }
  double now_ms() const { return engine_.current_time(); }
  double sample_rate() const { return sample_rate_; }
  std::size_t max_block_size() const { return max_block_size_; }
  std::uint64_t samples_processed() const { return samples_; }
  // Events dropped because a block's delivery exceeded its budget (a patch rescheduling
  // without end).
  std::uint64_t dropped_events() const { return dropped_; }

 private:
  class HostLogger;

  Host(std::unique_ptr<PatchLibrary> library, VORN::PatcherInterface* patcher);
  void dispatch(const ScheduledEvent& event);
  void update_clock();

  std::unique_ptr<PatchLibrary> library_;
  VORN::PatcherInterface* patcher_;
  HostEngine engine_;
  std::unique_ptr<HostLogger> logger_;
  VORN::list list_payload_;                               // reused for list inputs
  std::vector<std::unique_ptr<double[]>> replaced_data_;  // memory lent to data references
  double sample_rate_ = 48000;
  std::size_t max_block_size_ = 0;
  std::uint64_t samples_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace vornhost
