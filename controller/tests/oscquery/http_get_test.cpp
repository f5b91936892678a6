// HTTP GET against a loopback peer that answers, closes early or never answers.
#include "oscquery/http_get.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "loopback_runner.hpp"
#include "oscquery/reads.hpp"

namespace oscquery {
namespace {

using test::Behaviour;
using test::LoopbackRunner;

TEST(HttpGet, SendsThePathAsGivenWithOnlyTheHostField) {
  boost::asio::io_context io;
  LoopbackRunner runner(io, Behaviour::Answer, test::http_reply(200, "{}"));
  // The path is sent exactly as given, query text included.
  const auto got =
      test::run_read(io, http_get(runner.endpoint(), "/vorn/inst/control/sets/load?RANGE"));
  EXPECT_EQ(got.body, "{}");
  const std::string& request = runner.request();
  EXPECT_TRUE(request.starts_with("GET /vorn/inst/control/sets/load?RANGE HTTP/1.1\r\n"))
      << request;
  // The request line, Host and the blank line: no field of our own.
  EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 3) << request;
  // The Host field carries the loopback address followed by the peer's port.
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:"), std::string::npos) << request;
}

TEST(HttpGet, ParsesAnErrorStatusLikeSuccess) {
  boost::asio::io_context io;
  LoopbackRunner runner(io, Behaviour::Answer,
                        test::http_reply(503, R"({"RANGE":[{"VALS":["a"]}]})"));
  // A 503 status still yields a reply, and its body is parsed as if the status were 200.
  const auto reply = test::run_read(io, get_reply(runner.endpoint(), std::string(SET_NAMES_PATH)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(string_range_from_reply(*reply), Names{"a"});
}

TEST(HttpGet, ReadsABodyThatEndsWithTheConnection) {
  boost::asio::io_context io;
  // An HTTP/1.0 reply with no Content-Length: the body is whatever arrives before the peer shuts
  // the connection down.
  LoopbackRunner runner(io, Behaviour::Answer, "HTTP/1.0 200 OK\r\n\r\n{\"VALUE\":\"1.2\"}");
  const auto reply = test::run_read(io, get_reply(runner.endpoint(), std::string(VERSION_PATH)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(version_from_reply(*reply), "1.2");
}

TEST(HttpGet, TellsNoReplyFromARunnerThatRunsOutOfTime) {
  struct Case {
    const char* what;
    Behaviour behaviour;
    std::string answer;
    GetFailure failure;
  };
  // An early close, a body shorter than its Content-Length (two of ten bytes), and bytes without a
  // status line all count as NoReply. Holding the connection past the peer's 200 ms time-out
  // counts as TimedOut. A Content-Length of 67108865, one more than 2^26, counts as TooLarge even
  // though only two body bytes follow.
  const Case cases[] = {
      {"closes without answering", Behaviour::CloseEarly, "", GetFailure::NoReply},
      {"body cut short", Behaviour::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}",
       GetFailure::NoReply},
      {"not HTTP", Behaviour::Answer, "{\"VALUE\":\"1.2\"}\r\n\r\n", GetFailure::NoReply},
      {"never answers", Behaviour::NeverAnswer, "", GetFailure::TimedOut},
      {"too long", Behaviour::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n{}",
       GetFailure::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own io_context and runner, so no handler from the previous case is still
    // pending.
    boost::asio::io_context io;
    LoopbackRunner runner(io, c.behaviour, c.answer);
    const auto got = test::run_read(io, http_get(runner.endpoint(), "/vorn/inst"));
    EXPECT_EQ(got.body, std::nullopt);
    EXPECT_EQ(got.failure, c.failure);
  }
}

TEST(HttpGet, WaitsLongerAfterEachTimeOutUpToSixteenFold) {
  using std::chrono::seconds;
  Patience patience;
  const GetResult timed_out{std::nullopt, GetFailure::TimedOut};
  std::vector<std::chrono::steady_clock::duration> timeouts;
  // The time-out is read before each report, so the first one is the base. Each TimedOut doubles
  // it, 2, 4, 8, 16, then 32 s, and it stays at 32 s, which is 16 × 2.
  for (int i = 0; i < 6; ++i) {
    timeouts.push_back(patience.timeout(seconds(2)));
    patience.after(timed_out);
  }
  EXPECT_EQ(timeouts,
            (std::vector<std::chrono::steady_clock::duration>{
                seconds(2), seconds(4), seconds(8), seconds(16), seconds(32), seconds(32)}));
  // Any reply with a body brings the time-out back to the base.
  patience.after(GetResult{std::string("{}")});
  EXPECT_EQ(patience.timeout(seconds(2)), seconds(2));
  patience.after(timed_out);
  // A NoReply after a time-out also brings it back to the base, so only TimedOut results lengthen
  // the wait.
  patience.after(GetResult{std::nullopt, GetFailure::NoReply});
  EXPECT_EQ(patience.timeout(seconds(2)), seconds(2));
}

TEST(Reads, TakeOnlyAWholeReplyForAnAnswer) {
  struct Case {
    const char* what;
    Behaviour behaviour;
    std::string answer;
  };
  // get_reply gives an empty result for each kind of failure, never a partial body.
  const Case cases[] = {
      {"no runner", Behaviour::CloseEarly, ""},
      {"cut short", Behaviour::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}"},
      {"out of time", Behaviour::NeverAnswer, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boost::asio::io_context io;
    LoopbackRunner runner(io, c.behaviour, c.answer);
    EXPECT_FALSE(test::run_read(io, get_reply(runner.endpoint(), std::string(VIEWS_PATH))));
  }
}

TEST(Reads, SayWhenTheInstancesOrTheSetNameFindNoRunner) {
  struct Case {
    std::string_view path;
    const char* line;
  };
  // Only the instances and current-set-name reads log a line when no reply comes; the views and
  // patchers reads stay silent.
  const Case cases[] = {
      {INSTANCES_PATH, "err getting instances\n"},
      {CURRENT_SET_NAME_PATH, "err getting current set name\n"},
      {VIEWS_PATH, ""},
      {PATCHERS_PATH, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    boost::asio::io_context io;
    LoopbackRunner runner(io, Behaviour::CloseEarly);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(test::run_read(io, get_reply(runner.endpoint(), std::string(c.path))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST(HttpGet, CountsARefusedConnectionAsNoReply) {
  boost::asio::io_context io;
  // Port 0 lets the system pick a free loopback port. The acceptor closes at the end of the block,
  // so the connect is refused rather than left unanswered.
  Endpoint endpoint;
  {
    // A port that was free a moment ago and has no listener now.
    boost::asio::ip::tcp::acceptor taken(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    endpoint.address = taken.local_endpoint();
  }
  const auto got = test::run_read(io, http_get(endpoint, "/vorn/inst"));
  EXPECT_EQ(got.body, std::nullopt);
  // A refused connection counts as NoReply, not TimedOut, and so does not lengthen any Patience
  // time-out.
  EXPECT_EQ(got.failure, GetFailure::NoReply);
}

}  // namespace
}  // namespace oscquery
