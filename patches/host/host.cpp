// Driving a patch library offline.
#include "host/host.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vornhost {

namespace {
// Deliveries allowed per block before the rest of the due events are dropped.
constexpr std::size_t EVENT_BUDGET_PER_BLOCK = 1 << 16;
}  // namespace

// Forwards log lines to a callback the library installs, if one is set. Otherwise it passes them
// to the host's sink, turning a null message into an empty string.
class Host::HostLogger : public VORN::Logger {
 public:
  explicit HostLogger(LogSink sink) : sink_(std::move(sink)) {}
  void log(VORN::LogLevel level, const char* message) override {
    if (callback_) {
      callback_(level, message);
    } else if (sink_) {
      sink_(level, message ? message : "");
    }
  }
  void setLoggerOutputCallback(VORN::LoggerOutputCallback callback) override {
    callback_ = callback;
  }

 private:
  LogSink sink_;
  VORN::LoggerOutputCallback callback_ = nullptr;
};

// Opens the library and asks its factory for a patcher. A failure at either step returns null with
// error set.
std::unique_ptr<Host> Host::load(const std::string& path, std::string& error) {
  auto library = PatchLibrary::open(path, error);
  if (!library) return nullptr;
  VORN::PatcherInterface* patcher = library->create();
  if (!patcher) {
    error = path + ": the factory created no patcher";
    return nullptr;
  }
  return std::unique_ptr<Host>(new Host(std::move(library), patcher));
}

Host::Host(std::unique_ptr<PatchLibrary> library, VORN::PatcherInterface* patcher)
    : library_(std::move(library)), patcher_(patcher) {}

Host::~Host() {
  // The patcher is destroyed first. A logger is detached from the library only if set_log_sink
  // installed one.
  patcher_->destroy();
  if (logger_) library_->set_logger(nullptr);
}

void Host::set_log_sink(LogSink sink) {
  // Each call replaces the logger, and the library is pointed at the new one.
  logger_ = std::make_unique<HostLogger>(std::move(sink));
  library_->set_logger(logger_.get());
}

void Host::initialize() {
  // The engine link and a zero clock are set before initialize, so any scheduling or messages the
  // patch does while initializing reach engine_ at time 0.
  patcher_->engine = &engine_;
  engine_.set_time(0);
  patcher_->initialize();
}

void Host::start(double sample_rate, std::size_t max_block_size) {
  initialize();
  // start always initializes, then prepares without forcing.
  prepare(sample_rate, max_block_size, false);
}

void Host::prepare(double sample_rate, std::size_t max_block_size, bool force) {
  sample_rate_ = sample_rate;
  // A block size of 0 becomes 1. A max_block_size_ of 0 is what marks the host as not started in
  // process.
  max_block_size_ = std::max<std::size_t>(1, max_block_size);
  patcher_->prepareToProcess(sample_rate_, max_block_size_, force);
}

void Host::update_clock() {
  // The clock follows the rendered sample count. For example, 4800 samples at 48000 Hz is 100 ms.
  engine_.set_time(double(samples_) * 1000.0 / sample_rate_);
}

// Delivers every event due before end_ms in time order. Events that the dispatched calls schedule
// inside the same window are popped in this loop too.
void Host::deliver_events(double end_ms) {
  ScheduledEvent event;
  std::size_t budget = EVENT_BUDGET_PER_BLOCK;
  while (engine_.pop_due(end_ms, event)) {
    // Once the budget is spent, the remaining due events are still popped and counted in dropped_,
    // so the loop ends and they do not pile up for later blocks.
    if (budget == 0) {
      ++dropped_;
      continue;
    }
    --budget;
    dispatch(event);
  }
}

void Host::process(const double* const* inputs, std::size_t num_inputs, double* const* outputs,
                   std::size_t num_outputs, std::size_t frames) {
  // Does nothing until prepare has set a block size.
  if (max_block_size_ == 0) return;  // not started
  // Channel pointers of one block; the patches have at most a few channels.
  constexpr std::size_t MAX_CHANNELS = 16;
  const double* ins[MAX_CHANNELS] = {};
  double* outs[MAX_CHANNELS] = {};
  // Channels beyond 16 are ignored.
  num_inputs = std::min(num_inputs, MAX_CHANNELS);
  num_outputs = std::min(num_outputs, MAX_CHANNELS);

  // Splits the request into blocks of at most max_block_size_. For example, 1000 frames with a
  // maximum of 256 gives blocks of 256, 256, 256 and 232.
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(frames - done, max_block_size_);
    // Each pointer is advanced to the current block. A null channel stays null.
    for (std::size_t k = 0; k < num_inputs; ++k) ins[k] = inputs[k] ? inputs[k] + done : nullptr;
    for (std::size_t k = 0; k < num_outputs; ++k)
      outs[k] = outputs[k] ? outputs[k] + done : nullptr;
    // The clock is set to the block's start first. All events due before the block's end are then
    // delivered before the block is processed.
    update_clock();
    deliver_events(engine_.current_time() + double(n) * 1000.0 / sample_rate_);
    patcher_->process(ins, num_inputs, outs, num_outputs, n);
    samples_ += n;
    done += n;
  }
  // After the last block the clock shows the end of the rendered audio.
  update_clock();
}

void Host::dispatch(const ScheduledEvent& event) {
  VORN::PatcherEventTarget& patch = *patcher_;
  switch (event.kind) {
    case ScheduledEvent::Kind::Clock:
      // A clock event without a target is discarded.
      if (event.target)
        event.target->processClockEvent(event.time, event.index, event.has_value, event.value);
      break;
    case ScheduledEvent::Kind::ParameterBang:
      patch.processParameterBangEvent(std::size_t(event.index), event.time);
      break;
    case ScheduledEvent::Kind::Parameter:
      patch.processParameterEvent(std::size_t(event.index), event.value, event.time);
      break;
    case ScheduledEvent::Kind::NormalizedParameter:
      patch.processNormalizedParameterEvent(std::size_t(event.index), event.value, event.time);
      break;
    case ScheduledEvent::Kind::Midi:
      patch.processMidiEvent(event.time, int(event.index), event.midi, event.length);
      break;
    case ScheduledEvent::Kind::Number:
      patch.processNumMessage(event.tag, event.object, event.time, event.value);
      break;
    case ScheduledEvent::Kind::Bang:
      patch.processBangMessage(event.tag, event.object, event.time);
      break;
    case ScheduledEvent::Kind::List:
      // The member list is reused: its length is reset and it is refilled from the event's stored
      // values.
      list_payload_.length = 0;
      for (std::size_t i = 0; i < event.length; ++i) list_payload_.push(event.list[i]);
      patch.processListMessage(event.tag, event.object, event.time, list_payload_);
      break;
    case ScheduledEvent::Kind::DataViewUpdate:
      patch.processDataViewUpdate(event.index, event.time);
      break;
    case ScheduledEvent::Kind::Tempo:
      patch.processTempoEvent(event.time, event.value);
      break;
    case ScheduledEvent::Kind::Transport:
      patch.processTransportEvent(event.time, VORN::TransportState(event.index));
      break;
    case ScheduledEvent::Kind::BeatTime:
      patch.processBeatTimeEvent(event.time, event.value);
      break;
    case ScheduledEvent::Kind::TimeSignature:
      // transport_event stored the denominator as a double in value. Here it is turned back into a
      // long.
      patch.processTimeSignatureEvent(event.time, event.index, long(event.value));
      break;
  }
}

void Host::set_parameter(std::size_t index, double value, double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Parameter;
  event.index = std::int64_t(index);
  event.value = value;
  engine_.schedule(event, time_ms);
}

void Host::set_parameter_normalized(std::size_t index, double normalized, double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::NormalizedParameter;
  event.index = std::int64_t(index);
  event.value = normalized;
  engine_.schedule(event, time_ms);
}

void Host::send_midi(double time_ms, const std::uint8_t* bytes, std::size_t length, int port) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Midi;
  event.index = port;
  // MIDI data longer than 16 bytes is cut to its first 16.
  event.length = std::uint8_t(std::min(length, ScheduledEvent::MAX_MIDI));
  std::memcpy(event.midi, bytes, event.length);
  engine_.schedule(event, time_ms);
}

void Host::send_number(VORN::MessageTag tag, VORN::MessageTag object, double value,
                       double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Number;
  event.tag = tag;
  event.object = object;
  event.value = value;
  engine_.schedule(event, time_ms);
}

void Host::send_bang(VORN::MessageTag tag, VORN::MessageTag object, double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Bang;
  event.tag = tag;
  event.object = object;
  engine_.schedule(event, time_ms);
}

void Host::send_list(VORN::MessageTag tag, VORN::MessageTag object,
                     const std::vector<double>& values, double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::List;
  event.tag = tag;
  event.object = object;
  // Lists are cut to their first 16 values.
  event.length = std::uint8_t(std::min(values.size(), ScheduledEvent::MAX_LIST));
  std::copy_n(values.begin(), event.length, event.list);
  engine_.schedule(event, time_ms);
}

namespace {
// Builds one of the transport events, carrying either an index or a value.
ScheduledEvent transport_event(ScheduledEvent::Kind kind, std::int64_t index, double value) {
  ScheduledEvent event;
  event.kind = kind;
  event.index = index;
  event.value = value;
  return event;
}
}  // namespace

void Host::send_tempo(double bpm, double time_ms) {
  engine_.schedule(transport_event(ScheduledEvent::Kind::Tempo, 0, bpm), time_ms);
}

void Host::send_transport(VORN::TransportState state, double time_ms) {
  engine_.schedule(transport_event(ScheduledEvent::Kind::Transport, state, 0), time_ms);
}

void Host::send_beat_time(double beats, double time_ms) {
  engine_.schedule(transport_event(ScheduledEvent::Kind::BeatTime, 0, beats), time_ms);
}

void Host::send_time_signature(long numerator, long denominator, double time_ms) {
  engine_.schedule(
      transport_event(ScheduledEvent::Kind::TimeSignature, numerator, double(denominator)),
      time_ms);
}

// Gives the data reference a host-owned buffer of frames × channels doubles and tells the patch at
// once. Returns null if the index names no reference. The buffer lives as long as the host.
double* Host::replace_data(VORN::DataRefIndex index, std::size_t frames, std::size_t channels) {
  VORN::DataRef* ref = patcher_->getDataRef(index);
  if (!ref) return nullptr;
  const std::size_t samples = frames * channels;
  // At least one element is allocated, so even zero frames yields a usable pointer.
  replaced_data_.push_back(std::make_unique<double[]>(samples ? samples : 1));
  double* memory = replaced_data_.back().get();
  if (ref->owned) std::free(ref->data);  // the library allocates with the same C allocator
  ref->data = reinterpret_cast<char*>(memory);
  ref->size = ref->allocatedSize = samples * sizeof(double);
  // Marked as not owned, so the library does not free the host's buffer.
  ref->owned = false;
  ref->type.channels = channels;
  // The update is sent now, before the caller fills the returned memory. send_data_view_update can
  // announce the filled data later.
  static_cast<VORN::PatcherEventTarget&>(*patcher_).processDataViewUpdate(index,
                                                                          engine_.current_time());
  return memory;
}

void Host::send_data_view_update(VORN::DataRefIndex index, double time_ms) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::DataViewUpdate;
  event.index = index;
  engine_.schedule(event, time_ms);
}

std::optional<std::size_t> Host::parameter_index(std::string_view id) const {
  const std::size_t count = patcher_->getNumParameters();
  for (std::size_t i = 0; i < count; ++i) {
    const char* pid = patcher_->getParameterId(i);
    const char* name = patcher_->getParameterName(i);
    // Matches either the parameter's id or its name. The lowest matching index wins.
    if ((pid && id == pid) || (name && id == name)) return i;
  }
  return std::nullopt;
}

std::string Host::tag_text(VORN::MessageTag tag) const {
  // Tag 0 is shown as "0" without asking the patcher. A tag the patcher cannot resolve, or
  // resolves to empty text, is shown as its number.
  if (tag == 0) return "0";
  const char* text = patcher_->resolveTag(tag);
  if (text && *text) return text;
  return std::to_string(tag);
}

}  // namespace vornhost
