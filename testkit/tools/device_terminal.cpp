// The device on a terminal: starts a private JACK server with the dummy driver and the
// stand-in device, runs the controller program against them, and shows the display in braille
// characters with the LED colours and the controller's syslog lines. Keys stand in for the
// device's controls. Without a terminal (or with --demo) it plays a short scripted session.
//
//   vorn-device-terminal [--demo] PROGRAM [ARGS...]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"

namespace {

using namespace std::chrono_literals;
using testkit::DevicePort;
using Bytes = std::vector<uint8_t>;

constexpr int WIDTH = 128, HEIGHT = 64, FRAME_SIZE = 1032, TAG_SIZE = 8;

const char* HELP =
    "keys: arrows jog   enter select   backspace back   +/- volume   v touch volume\n"
    "      q..i knob 1-8 up   a..k knob 1-8 down   1-8 touch knob   p power   x quit";

// What the controller last showed and lit.
struct DeviceView {
  Bytes frame;
  uint8_t back_led = 0;
  std::array<std::array<int, 3>, 8> knobs{};
  Bytes sysex;  // pieces of a knob colour message being collected
  bool sysex_open = false;

  void take_midi(const Bytes& record) {
    if (record.size() == 3 && record[0] == 0xBF && record[1] == 51) back_led = record[2];
    for (uint8_t b : record) {
      if (b == 0xF0) {
        sysex.clear();
        sysex_open = true;
      } else if (b == 0xF7) {
        if (sysex_open) knob_colour(sysex);
        sysex_open = false;
      } else if (sysex_open) {
        sysex.push_back(b);
      }
    }
  }

  // 00 21 1D 01 01 3B 10 cc rL rH gL gH bL bH
  void knob_colour(const Bytes& body) {
    if (body.size() != 14 || body[5] != 0x3B || body[7] < 71 || body[7] > 78) return;
    auto& k = knobs[body[7] - 71];
    for (int c = 0; c < 3; ++c) k[c] = body[8 + 2 * c] | (body[9 + 2 * c] << 7);
  }
};

bool pixel(const Bytes& frame, int x, int y) {
  return (frame[TAG_SIZE + x + WIDTH * (y / 8)] >> (y % 8)) & 1;
}

// The frame as 16 lines of 64 braille characters (2 x 4 pixels each).
std::vector<std::string> braille(const Bytes& frame) {
  static constexpr int DOT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<std::string> lines;
  for (int row = 0; row < HEIGHT / 4; ++row) {
    std::string line;
    for (int col = 0; col < WIDTH / 2; ++col) {
      int bits = 0;
      if (frame.size() == FRAME_SIZE) {
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            if (pixel(frame, 2 * col + dx, 4 * row + dy)) bits |= DOT[dy][dx];
      }
      const char32_t c = 0x2800 + bits;
      line += char(0xE0 | (c >> 12));
      line += char(0x80 | ((c >> 6) & 0x3F));
      line += char(0x80 | (c & 0x3F));
    }
    lines.push_back(line);
  }
  return lines;
}

std::string screen_text(const DeviceView& view, const std::deque<std::string>& log, bool ansi) {
  std::string out;
  out += "+" + std::string(64, '-') + "+\n";
  for (const auto& line : braille(view.frame)) out += "|" + line + "|\n";
  out += "+" + std::string(64, '-') + "+\n";
  out += "Back LED: " + std::string(view.back_led ? "lit" : "off") + "   knobs:";
  for (const auto& k : view.knobs) {
    if (ansi) {
      out += " \x1b[38;2;" + std::to_string(k[0]) + ";" + std::to_string(k[1]) + ";" +
             std::to_string(k[2]) + "m\u2588\u2588\x1b[0m";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, " %02x%02x%02x", k[0] & 0xFF, k[1] & 0xFF, k[2] & 0xFF);
      out += hex;
    }
  }
  out += "\n";
  for (const auto& line : log) out += line + (ansi ? "\x1b[K\n" : "\n");
  return out;
}

// The controller program as a child in its own process group.
class Controller {
 public:
  Controller(const std::vector<std::string>& command, const testkit::TempDir& dir) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    const int log = ::open(dir.file("controller.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }

  // Ctrl-C, then its exit status (killed after 10 s).
  int interrupt() {
    if (status_) return *status_;
    ::kill(pid_, SIGINT);
    for (int i = 0; i < 1000 && !poll_exit(); ++i) std::this_thread::sleep_for(10ms);
    if (!status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = 128 + SIGKILL;
    }
    return *status_;
  }

  bool poll_exit() {
    if (status_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class RawTerminal {
 public:
  RawTerminal() {
    ::tcgetattr(STDIN_FILENO, &saved_);
    termios raw = saved_;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::cout << "\x1b[?25l\x1b[2J" << std::flush;
  }
  ~RawTerminal() {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    std::cout << "\x1b[?25h\n" << std::flush;
  }

 private:
  termios saved_{};
};

struct World {
  testkit::TempDir dir;
  testkit::SyslogSink syslog{dir.path()};
  testkit::JackServer server;
  testkit::StandInDevice device{server};
  DeviceView view;
  std::deque<std::string> log;

  void press(std::initializer_list<Bytes> records) {
    std::vector<testkit::StandInDevice::Event> events;
    for (const auto& r : records) events.push_back({r, 0});
    device.send(DevicePort::MidiCapture, events);
  }
  void power_button() {
    const Bytes status{0xF0, 0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A, 0x08 | 0x20, 80, 0xF7};
    device.send_sysex(DevicePort::MidiCapture, status);
  }

  // Takes what reached the device and the log since the last call.
  void update() {
    const auto frames = device.received(DevicePort::Display);
    if (!frames.empty()) view.frame = frames.back().bytes;
    device.clear(DevicePort::Display);
    for (const auto& r : device.received(DevicePort::MidiPlayback)) view.take_midi(r.bytes);
    device.clear(DevicePort::MidiPlayback);
    const auto messages = syslog.messages();
    log.clear();
    for (std::size_t i = messages.size() > 6 ? messages.size() - 6 : 0; i < messages.size(); ++i) {
      log.push_back(messages[i].identity + ": " + messages[i].text.substr(0, 100));
    }
  }
};

// One key (or escape sequence) to device MIDI; false to quit.
bool handle_key(World& w, const std::string& key) {
  static const std::string UP_KEYS = "qwertyui", DOWN_KEYS = "asdfghjk";
  const auto cc = [&](uint8_t c, uint8_t v) { w.press({{0xBF, c, v}}); };
  if (key == "\x1b[A" || key == "\x1b[D")
    cc(14, 127);
  else if (key == "\x1b[B" || key == "\x1b[C")
    cc(14, 1);
  else if (key == "\r" || key == "\n")
    w.press({{0xBF, 3, 127}, {0xBF, 3, 0}});
  else if (key == "\x7f" || key == "\b" || key == "\x1b")
    w.press({{0xBF, 51, 127}, {0xBF, 51, 0}});
  else if (key == "+" || key == "=")
    cc(79, 1);
  else if (key == "-")
    cc(79, 127);
  else if (key == "v")
    w.press({{0x9F, 8, 127}, {0x8F, 8, 0}});
  else if (key == "p")
    w.power_button();
  else if (key == "x" || key == "\x03")
    return false;
  else if (key.size() == 1 && key[0] >= '1' && key[0] <= '8')
    w.press({{0x9F, uint8_t(key[0] - '1'), 127}});
  else if (key.size() == 1 && UP_KEYS.find(key[0]) != std::string::npos)
    cc(71 + UP_KEYS.find(key[0]), 1);
  else if (key.size() == 1 && DOWN_KEYS.find(key[0]) != std::string::npos)
    cc(71 + DOWN_KEYS.find(key[0]), 127);
  return true;
}

std::vector<std::string> read_keys() {
  std::vector<std::string> keys;
  char buffer[64];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] == '\x1b' && i + 2 < n && buffer[i + 1] == '[') {
      keys.emplace_back(buffer + i, 3);
      i += 2;
    } else {
      keys.emplace_back(1, buffer[i]);
    }
  }
  return keys;
}

int interactive(World& w, Controller& controller) {
  RawTerminal terminal;
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 40) > 0) {
      for (const auto& key : read_keys()) {
        if (!handle_key(w, key)) return controller.interrupt();
      }
    }
    if (controller.poll_exit()) return controller.interrupt();
    w.update();
    std::cout << "\x1b[H" << screen_text(w.view, w.log, true) << HELP << "\x1b[J" << std::flush;
  }
}

// A short scripted session: the splash, the main menu, Select into the instances and the first
// one's parameter page, a knob turned by twenty detents, back to the main menu, the runner's
// user view, the volume overlay and the power menu; each screen is printed once.
int demo(World& w, Controller& controller) {
  struct Step {
    const char* what;
    std::string key;
    std::chrono::milliseconds wait;
    int repeat = 1;
  };
  const std::vector<Step> steps = {
      {"splash", "", 1000ms},
      // Back ends a splash that waits for a button (reduced capabilities) and does nothing on
      // the main menu.
      {"main menu", "\x7f", 2500ms},
      {"select: the instances", "\r", 500ms},
      {"select: the first instance", "\r", 500ms},
      {"knob 1 up by 20 detents", "q", 500ms, 20},
      {"knob 1 up by 20 more", "q", 500ms, 20},
      {"back", "\x7f", 500ms},
      {"back", "\x7f", 500ms},
      {"jog down twice: User Views", "\x1b[B", 500ms, 2},
      {"select: the runner's user view (a moving picture over a waveform)", "\r", 1000ms},
      {"back", "\x7f", 500ms},
      {"volume up", "+", 500ms},
      {"back", "\x7f", 500ms},
      {"power button", "p", 500ms},
      {"jog down", "\x1b[B", 500ms},
  };
  // The session starts with the controller's first frame, however long its start takes.
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (w.view.frame.empty() && std::chrono::steady_clock::now() < give_up) {
    if (controller.poll_exit()) return controller.interrupt();
    std::this_thread::sleep_for(20ms);
    w.update();
  }
  for (const auto& step : steps) {
    for (int i = 0; i < step.repeat && !step.key.empty(); ++i) {
      handle_key(w, step.key);
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(step.wait);
    if (controller.poll_exit()) break;
    w.update();
    std::cout << "== " << step.what << "\n" << screen_text(w.view, w.log, false) << std::flush;
  }
  return controller.interrupt();
}

}  // namespace

int main(int argc, char** argv) {
  bool demo_mode = !::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO);
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--demo") {
    demo_mode = true;
    first = 2;
  }
  if (first >= argc) {
    std::cerr << "usage: vorn-device-terminal [--demo] PROGRAM [ARGS...]\n" << HELP << "\n";
    return 2;
  }
  try {
    World world;
    // The controller finds the server through JACK_DEFAULT_SERVER (set by the server) and logs
    // to the sink; its files stay in the temporary folder.
    ::setenv("VORNZORP_SYSLOG_SOCKET", world.syslog.path().c_str(), 1);
    ::setenv("VORNZORP_USERDATA_DIR", world.dir.path().c_str(), 1);
    ::setenv("HOME", world.dir.path().c_str(), 1);
    std::vector<std::string> command(argv + first, argv + argc);
    Controller controller(command, world.dir);
    const int status = demo_mode ? demo(world, controller) : interactive(world, controller);
    std::cout << "controller exited with status " << status << "\n";
    return status;
  } catch (const std::exception& e) {
    std::cerr << "vorn-device-terminal: " << e.what() << "\n";
    return 1;
  }
}
