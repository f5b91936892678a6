// How quickly the loop answers while a test loads it: asks for the display count over UDP every
// few milliseconds and, from the stand-in runner's records of the answers, tells how long each
// ask waited for the next answer to arrive (an ask never answered waits until the probe ends).
// The runner records an answer when its own thread gets to it: a test keeps that thread free of
// heavy work (say, serialising a large tree) while it probes.
//
//   AnswerProbe probe(runner, osc_port);
//   ...                                   // the load
//   const AnswerProbe::Result r = probe.stop();
//   EXPECT_LT(r.worst, 100ms);
#pragma once

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "testkit/osc_message.hpp"
#include "testkit/stand_in_runner.hpp"

class AnswerProbe {
 public:
  using Clock = testkit::RunnerClock;

  struct Result {
    std::chrono::milliseconds worst{0};  // the longest wait from an ask to the next answer
    std::size_t asked = 0, answered = 0;
  };

  AnswerProbe(const testkit::StandInRunner& runner, uint16_t osc_port,
              std::chrono::milliseconds every = std::chrono::milliseconds(5))
      : runner_(runner), started_(Clock::now()) {
    thread_ = std::thread([this, osc_port, every] {
      namespace ip = boost::asio::ip;
      boost::asio::io_context context;
      ip::udp::socket sender(context, {ip::address_v4::loopback(), 0});
      const ip::udp::endpoint to(ip::address_v4::loopback(), osc_port);
      const std::vector<char> ask = testkit::encode({ADDRESS, {}});
      while (asking_.load()) {
        asks_.push_back(Clock::now());
        sender.send_to(boost::asio::buffer(ask), to);
        std::this_thread::sleep_for(every);
      }
    });
  }

  ~AnswerProbe() { stop(); }

  // Stops asking, gives the last answers a moment to arrive and measures.
  Result stop() {
    if (!thread_.joinable()) return result_;
    asking_ = false;
    thread_.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Clock::time_point ended = Clock::now();
    std::vector<Clock::time_point> answers;
    for (const testkit::RecordedOsc& r : runner_.osc()) {
      if (r.message && r.message->address == ADDRESS && r.at >= started_) answers.push_back(r.at);
    }
    std::sort(answers.begin(), answers.end());
    result_.asked = asks_.size();
    result_.answered = answers.size();
    for (const Clock::time_point ask : asks_) {
      const auto next = std::lower_bound(answers.begin(), answers.end(), ask);
      const Clock::time_point at = next == answers.end() ? ended : *next;
      result_.worst = std::max(result_.worst, milliseconds(at - ask));
    }
    return result_;
  }

 private:
  static constexpr const char* ADDRESS = "/vornctl/display/count";

  static std::chrono::milliseconds milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d);
  }

  const testkit::StandInRunner& runner_;
  const Clock::time_point started_;
  std::atomic<bool> asking_{true};
  std::vector<Clock::time_point> asks_;  // the asking thread's until it is joined
  Result result_;
  std::thread thread_;
};
