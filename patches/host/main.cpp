// vorn-host: the stand-in runner on the command line. Renders audio through a patch library
// offline and prints a short report of it (or, with --trace, every message the library sent),
// or lists its parameters and messages.
//   vorn-host render LIB --signal sine:440 --seconds 2 --out out.wav [--set gain=0.3@500] ...
//   vorn-host info LIB
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "host/audio_file.hpp"
#include "host/host.hpp"
#include "host/report.hpp"
#include "host/summary.hpp"
#include "runtime/tags.hpp"

namespace {

using vornhost::Host;

// Options of the render subcommand, filled by CLI11 in main. Each vector holds the raw text of one
// repeatable option and is parsed only in queue_inputs, once the host is loaded. A negative
// seconds means no --seconds was given; render then takes the input file's length, or two seconds
// for a generated signal.
struct RenderOptions {
  std::string library;
  std::string in_file;
  std::string signal = "sine:440";
  double seconds = -1;
  double rate = 48000;
  std::size_t block = 128;
  std::string out_file;
  bool doubles = false;  // 64-bit float samples in the output file
  std::vector<std::string> sets, normalized, midi, numbers, bangs, lists, tempos, transports;
  std::string preset_in, preset_out;
  bool quiet_params = false;
  bool trace = false;      // the full trace on standard output instead of the short report
  std::string trace_file;  // the full trace into this file beside the short report
  double settle_ms = 0;    // the short report lists outport numbers that held this long
  std::vector<std::string> outports;  // the short report lists only these (default all)
};

// Splits "TEXT@MS" into its text and time (0 without "@").
std::pair<std::string, double> split_time(const std::string& arg) {
  // rfind splits at the last '@', so "a@b@250" gives the text "a@b" and 250 ms. A time that is not
  // a number makes std::stod throw, and main's catch reports it.
  const auto at = arg.rfind('@');
  if (at == std::string::npos) return {arg, 0.0};
  return {arg.substr(0, at), std::stod(arg.substr(at + 1))};
}

// Splits "KEY=VALUE".
std::pair<std::string, std::string> split_value(const std::string& arg) {
  // Only the first '=' splits, so "gain=1=2" gives the key "gain" and the value "1=2".
  const auto eq = arg.find('=');
  if (eq == std::string::npos) throw std::invalid_argument("expected KEY=VALUE in '" + arg + "'");
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// "TAG[,OBJECT]" as two hashes; no object is 0 (an inport).
std::pair<VORN::MessageTag, VORN::MessageTag> tag_and_object(const std::string& text) {
  // Each part is hashed with VORN::sdbm and the text itself is not kept, so a misspelt tag is not
  // detected here.
  const auto comma = text.find(',');
  if (comma == std::string::npos) return {VORN::sdbm(text), 0};
  return {VORN::sdbm(text.substr(0, comma)), VORN::sdbm(text.substr(comma + 1))};
}

// A parameter id or name is looked up first, so a parameter whose id is all digits wins over that
// index. Only otherwise is the whole text read as a decimal index: "3" gives 3 and "3x" throws.
// The empty check is needed because strtoul on "" leaves end at the terminating '\0', which would
// pass as index 0.
std::size_t parameter_of(const Host& host, const std::string& id) {
  if (auto index = host.parameter_index(id)) return *index;
  char* end = nullptr;
  const unsigned long index = std::strtoul(id.c_str(), &end, 10);
  if (end && *end == '\0' && !id.empty()) return index;
  throw std::invalid_argument("no parameter '" + id + "'");
}

// Queues every timed input of the command line.
void queue_inputs(Host& host, const RenderOptions& o) {
  // Inputs are queued kind by kind, not in command-line order. Each call carries its own time, so
  // an input at 0 ms queued late is still due before the first block.
  for (const auto& arg : o.sets) {
    auto [text, time] = split_time(arg);
    auto [id, value] = split_value(text);
    host.set_parameter(parameter_of(host, id), std::stod(value), time);
  }
  for (const auto& arg : o.normalized) {
    auto [text, time] = split_time(arg);
    auto [id, value] = split_value(text);
    host.set_parameter_normalized(parameter_of(host, id), std::stod(value), time);
  }
  for (const auto& arg : o.midi) {
    auto [text, time] = split_time(arg);
    // At most three hex fields are stored, and any further fields are dropped. n counts only the
    // fields read, so "90,3c" sends the two bytes 0x90 0x3C and not a zero third byte.
    std::uint8_t bytes[3] = {};
    std::size_t n = 0;
    std::stringstream stream(text);
    for (std::string byte; std::getline(stream, byte, ',') && n < 3;)
      bytes[n++] = std::uint8_t(std::stoul(byte, nullptr, 16));
    host.send_midi(time, bytes, n);
  }
  for (const auto& arg : o.numbers) {
    auto [text, time] = split_time(arg);
    auto [target, value] = split_value(text);
    auto [tag, object] = tag_and_object(target);
    host.send_number(tag, object, std::stod(value), time);
  }
  for (const auto& arg : o.bangs) {
    auto [text, time] = split_time(arg);
    auto [tag, object] = tag_and_object(text);
    host.send_bang(tag, object, time);
  }
  for (const auto& arg : o.tempos) {
    auto [text, time] = split_time(arg);
    host.send_tempo(std::stod(text), time);
  }
  for (const auto& arg : o.transports) {
    auto [text, time] = split_time(arg);
    // The number is cast straight to VORN::TransportState; the option's help gives 0 as stopped.
    host.send_transport(VORN::TransportState(std::stoul(text)), time);
  }
  for (const auto& arg : o.lists) {
    auto [text, time] = split_time(arg);
    auto [target, values_text] = split_value(text);
    auto [tag, object] = tag_and_object(target);
    std::vector<double> values;
    std::stringstream stream(values_text);
    // Values are separated by ';': "seq=1;2;3@100" sends the list 1, 2, 3 to inport seq at 100 ms.
    // "seq,obj=..." addresses an object instead of an inport.
    for (std::string v; std::getline(stream, v, ';');) values.push_back(std::stod(v));
    host.send_list(tag, object, values, time);
  }
}

int render(const RenderOptions& o) {
  std::string error;
  auto host = Host::load(o.library, error);
  if (!host) {
    std::cerr << "vorn-host: " << error << "\n";
    return 1;
  }
  Host& h = *host;
  // The full trace goes to standard output (--trace), to a file (--trace-file) or nowhere; the
  // short report is written after the render unless the trace took standard output.
  std::ofstream trace_stream;
  // trace points at standard output, at the opened file, or stays null. The sinks below test it on
  // every message.
  std::ostream* trace = o.trace ? &std::cout : nullptr;
  if (!o.trace && !o.trace_file.empty()) {
    trace_stream.open(o.trace_file);
    if (!trace_stream) {
      std::cerr << "vorn-host: cannot write " << o.trace_file << "\n";
      return 1;
    }
    trace = &trace_stream;
  }
  std::optional<vornhost::Summary> summary;
  // The summary exists only when the trace does not own standard output, so the two never mix
  // there.
  if (!o.trace) summary.emplace(h, o.settle_ms, o.outports);
  // Both sinks are set before start() below, so log lines and messages of initialization reach the
  // trace and the summary.
  h.set_log_sink([&](VORN::LogLevel level, const char* text) {
    if (trace) *trace << vornhost::describe_log(level, text) << "\n";
    if (summary) summary->add_log(level, text, h.now_ms());
  });
  std::uint64_t parameter_reports = 0;
  h.set_message_sink([&](const vornhost::OutMessage& m) {
    if (summary) summary->add(m);
    // State-change messages feed the summary but never the trace; the closing trace line prints
    // the engine's count of them instead.
    if (!trace || m.kind == vornhost::OutMessage::Kind::StateChanged) return;
    // With --quiet-params, parameter reports are counted for the closing line rather than listed.
    if (m.kind == vornhost::OutMessage::Kind::Parameter && o.quiet_params) {
      ++parameter_reports;
      return;
    }
    *trace << vornhost::describe(h, m) << "\n";
  });

  vornhost::Audio input;
  if (!o.in_file.empty()) {
    if (!vornhost::read_audio(o.in_file, input, error)) {
      std::cerr << "vorn-host: " << error << "\n";
      return 1;
    }
  }
  // With --in, the file's own rate is used and --rate is ignored.
  const double rate = o.in_file.empty() ? o.rate : input.sample_rate;
  const std::size_t in_channels = h.patcher().getNumInputChannels();
  const std::size_t out_channels = h.patcher().getNumOutputChannels();
  // The product is truncated: --seconds 1.5 at 48000 Hz gives 72000 frames. Without --seconds, the
  // input file's length is taken, or for a generated signal two seconds (96000 frames at 48000
  // Hz).
  std::size_t frames = o.seconds >= 0 ? std::size_t(o.seconds * rate) : input.frames();
  if (o.in_file.empty()) {
    if (o.seconds < 0) frames = std::size_t(2 * rate);
    // The generated signal is made for the patcher's input channel count.
    if (!vornhost::make_signal(o.signal, rate, frames, in_channels, input, error)) {
      std::cerr << "vorn-host: " << error << "\n";
      return 1;
    }
  }
  // Every input channel is cut or zero-padded to frames, so a --seconds longer than the file
  // renders silence after the file's end.
  for (auto& channel : input.channels) channel.resize(frames, 0.0);

  if (trace)
    *trace << "parameters " << h.patcher().getNumParameters() << ", inputs " << in_channels
           << ", outputs " << out_channels << ", data refs " << h.patcher().getNumDataRefs()
           << ", messages " << h.patcher().getNumMessages() << "\n";
  // The patcher is initialized and prepared at the render's rate first. The preset is applied at 0
  // ms after that, and the command-line inputs are queued after the preset.
  h.start(rate, o.block);
  if (!o.preset_in.empty()) {
    std::ifstream file(o.preset_in);
    std::stringstream text;
    text << file.rdbuf();
    vornhost::PresetState preset;
    if (!file || !preset.from_json(text.str(), error)) {
      std::cerr << "vorn-host: cannot read preset " << o.preset_in << " " << error << "\n";
      return 1;
    }
    h.set_preset(preset, 0);
  }
  queue_inputs(h, o);

  vornhost::Audio output;
  output.sample_rate = rate;
  output.channels.assign(out_channels, std::vector<double>(frames, 0.0));
  std::vector<const double*> ins;
  // Any patcher input beyond the channels of the input gets a null pointer.
  for (std::size_t k = 0; k < in_channels; ++k)
    ins.push_back(k < input.channels.size() ? input.channels[k].data() : nullptr);
  std::vector<double*> outs;
  for (auto& channel : output.channels) outs.push_back(channel.data());
  // One call renders everything. The host splits it into blocks of at most --block frames and
  // delivers the queued events between them.
  h.process(ins.data(), ins.size(), outs.data(), outs.size(), frames);

  if (!vornhost::write_wav(o.out_file, output, error, o.doubles)) {
    std::cerr << "vorn-host: " << error << "\n";
    return 1;
  }
  // The preset is read after processing, so it holds the state at the render's end.
  if (!o.preset_out.empty()) {
    vornhost::PresetState preset;
    h.get_preset(preset);
    std::ofstream(o.preset_out) << preset.to_json() << "\n";
  }
  if (trace) {
    *trace << "rendered " << frames << " frames of " << out_channels << " channels at " << rate
           << " Hz to " << o.out_file << " (" << h.engine().state_changes() << " state changes";
    if (o.quiet_params) *trace << ", " << parameter_reports << " parameter reports";
    *trace << ")\n";
  }
  if (summary) {
    // The length is passed in milliseconds: 96000 frames at 48000 Hz gives 2000 ms.
    summary->write(std::cout, output, double(frames) * 1000.0 / rate);
    std::cout << "rendered " << double(frames) / rate << " s (" << in_channels << " in, "
              << out_channels << " out at " << rate << " Hz) to " << o.out_file << "\n";
  }
  return 0;
}

// Loads the library and creates the patcher but never starts it, and reads only the patcher's
// descriptions.
int info(const std::string& library) {
  std::string error;
  auto host = Host::load(library, error);
  if (!host) {
    std::cerr << "vorn-host: " << error << "\n";
    return 1;
  }
  const VORN::PatcherInterface& p = host->patcher();
  std::cout << library << "\n"
            << "inputs " << p.getNumInputChannels() << ", outputs " << p.getNumOutputChannels()
            << ", midi in " << p.getNumMidiInputPorts() << ", midi out "
            << p.getNumMidiOutputPorts() << ", data refs " << p.getNumDataRefs() << "\n";
  for (std::size_t i = 0; i < p.getNumParameters(); ++i) {
    VORN::ParameterInfo pi{};
    p.getParameterInfo(i, &pi);
    std::cout << "param " << i << " " << p.getParameterId(i) << "  [" << pi.min << ", " << pi.max
              << "] initial " << pi.initialValue << " exponent " << pi.exponent << " steps "
              << pi.steps << " unit '" << (pi.unit ? pi.unit : "") << "' display '"
              << (pi.displayName ? pi.displayName : "") << "'";
    // Enum names are printed only when steps is positive and enumValues is non-null, and exactly
    // steps entries are read.
    if (pi.steps > 0 && pi.enumValues) {
      std::cout << " values";
      for (int k = 0; k < pi.steps; ++k) std::cout << " '" << pi.enumValues[k] << "'";
    }
    std::cout << "\n";
  }
  for (std::size_t i = 0; i < p.getNumMessages(); ++i) {
    const VORN::MessageInfo& m = p.getMessageInfo(i);
    // Kind 0 prints as an inport and every other kind as an outport. The tag prints as its number.
    std::cout << (m.kind == 0 ? "inport " : "outport ") << m.tag << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Stand-in runner: drives a patch library offline"};
  // Exactly one of render or info must be given.
  app.require_subcommand(1);

  RenderOptions o;
  auto* render_cmd = app.add_subcommand("render", "render audio through a library to a WAV file");
  render_cmd->add_option("library", o.library, "patch library (.so)")->required();
  auto* in_opt = render_cmd->add_option("--in", o.in_file, "input sound file");
  // --signal excludes --in, and --trace-file excludes --trace below, so at most one input source
  // and one trace destination are chosen.
  render_cmd
      ->add_option("--signal", o.signal,
                   "generated input: sine:HZ[:AMP], impulse, step, noise[:SEED], silence")
      ->excludes(in_opt);
  render_cmd->add_option("--seconds", o.seconds, "length (default: the input file, or 2 s)");
  render_cmd->add_option("--rate", o.rate, "sample rate for generated input (Hz)");
  render_cmd->add_option("--block", o.block, "maximum block size (frames)");
  render_cmd->add_option("--out", o.out_file, "output WAV file")->required();
  render_cmd->add_flag("--double", o.doubles, "64-bit float samples (default 32-bit)");
  render_cmd->add_option("--set", o.sets, "parameter ID=VALUE[@MS] (id, name or index)");
  render_cmd->add_option("--normalized", o.normalized, "parameter ID=0..1[@MS]");
  render_cmd->add_option("--midi", o.midi, "MIDI bytes in hex B1,B2,B3[@MS]");
  render_cmd->add_option("--num", o.numbers, "number message TAG[,OBJECT]=VALUE[@MS]");
  render_cmd->add_option("--bang", o.bangs, "bang message TAG[,OBJECT][@MS]");
  render_cmd->add_option("--list", o.lists, "list message TAG[,OBJECT]=V1;V2;...[@MS]");
  render_cmd->add_option("--tempo", o.tempos, "tempo BPM[@MS]");
  render_cmd->add_option("--transport", o.transports, "transport state 0 (stopped) or 1[@MS]");
  render_cmd->add_option("--preset-in", o.preset_in, "apply a preset (JSON) at the start");
  render_cmd->add_option("--preset-out", o.preset_out, "write the final preset (JSON)");
  render_cmd->add_flag("--quiet-params", o.quiet_params, "count parameter reports, don't list");
  auto* trace_opt = render_cmd->add_flag(
      "--trace", o.trace, "print every message the library sent instead of the short report");
  render_cmd->add_option("--trace-file", o.trace_file, "write that full trace into a file")
      ->excludes(trace_opt);
  render_cmd->add_option("--settle", o.settle_ms,
                         "short report: list an outport's number once it held this long (ms)");
  render_cmd->add_option("--outport", o.outports, "short report: list only this outport");

  std::string info_library;
  auto* info_cmd = app.add_subcommand("info", "list a library's parameters and messages");
  info_cmd->add_option("library", info_library, "patch library (.so)")->required();

  // CLI11_PARSE returns from main on bad arguments or --help, before any library is loaded.
  CLI11_PARSE(app, argc, argv);
  // Exceptions from stod, stoul and the parsing helpers' invalid_argument end up here, and the
  // program exits with status 1.
  try {
    if (*render_cmd) return render(o);
    return info(info_library);
  } catch (const std::exception& e) {
    std::cerr << "vorn-host: " << e.what() << "\n";
    return 1;
  }
}
