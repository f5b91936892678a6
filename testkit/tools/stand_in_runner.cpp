// The stand-in runner as a program: serves the fixture tree (or --tree FILE) on 127.0.0.1 at
// VORNZORP_RUNNER_PORT (default 5678, or --port N) until interrupted, and writes every GET and
// OSC frame it receives to standard output. Instance 0 publishes the user view "Scope" (a
// moving picture and a waveform in shared memory), animated every 100 ms.
//
//   vorn-stand-in-runner [--port N] [--tree FILE]
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "testkit/stand_in_layers.hpp"
#include "testkit/stand_in_runner.hpp"

namespace {

volatile std::sig_atomic_t stop = 0;

void on_signal(int) {
  stop = 1;
}

std::string describe(const testkit::OscMessage& message) {
  std::string text = message.address + " ," + testkit::type_tags(message);
  for (const auto& arg : message.args) text += " " + testkit::to_json(arg).dump();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* env_port = std::getenv("VORNZORP_RUNNER_PORT");
  int port = env_port && *env_port ? std::atoi(env_port) : 5678;
  nlohmann::json tree = testkit::StandInRunner::fixture();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) {
      port = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--tree") == 0) {
      std::ifstream in(argv[i + 1]);
      tree = nlohmann::json::parse(in, nullptr, false);
      if (tree.is_discarded()) {
        std::cerr << "vorn-stand-in-runner: " << argv[i + 1] << " is not a JSON tree\n";
        return 1;
      }
    }
  }
  if (port <= 0 || port > 65535) {
    std::cerr << "vorn-stand-in-runner: no port number\n";
    return 1;
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  try {
    testkit::StandInLayers layers;
    layers.add_to(tree);
    testkit::StandInRunner runner(std::move(tree), uint16_t(port));
    std::cout << "stand-in runner on 127.0.0.1:" << runner.port() << std::endl;
    const auto start = testkit::RunnerClock::now();
    std::size_t gets_seen = 0, osc_seen = 0, ticks = 0;
    auto ms = [&](testkit::RunnerClock::time_point at) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
    };
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (++ticks % 2 == 0) runner.push_osc(layers.animate());
      const auto gets = runner.gets();
      for (; gets_seen < gets.size(); ++gets_seen) {
        const auto& get = gets[gets_seen];
        std::cout << ms(get.at) << " ms GET " << get.target << (get.upgrade ? " (upgrade)" : "")
                  << "\n";
      }
      const auto frames = runner.osc();
      for (; osc_seen < frames.size(); ++osc_seen) {
        const auto& frame = frames[osc_seen];
        std::cout << ms(frame.at) << " ms OSC "
                  << (frame.message ? describe(*frame.message) : "(not one OSC message)") << "\n";
      }
      std::cout.flush();
    }
  } catch (const std::exception& e) {
    std::cerr << "vorn-stand-in-runner: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
