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
  const auto body = test::run_read(io, http_get(runner.endpoint(), "/vorn/inst/control/sets/load?RANGE"));
  EXPECT_EQ(body, "{}");
  const std::string& request = runner.request();
  EXPECT_TRUE(request.starts_with("GET /vorn/inst/control/sets/load?RANGE HTTP/1.1\r\n")) << request;
  // The request line, Host and the blank line: no field of our own.
  EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 3) << request;
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:"), std::string::npos) << request;
}

TEST(HttpGet, ParsesAnErrorStatusLikeSuccess) {
  boost::asio::io_context io;
  LoopbackRunner runner(io, Behaviour::Answer,
                        test::http_reply(503, R"({"RANGE":[{"VALS":["a"]}]})"));
  const auto names = test::run_read(io, get_string_range(runner.endpoint(), std::string(SET_NAMES_PATH)));
  EXPECT_EQ(names, Names{"a"});
}

TEST(HttpGet, ReadsABodyThatEndsWithTheConnection) {
  boost::asio::io_context io;
  LoopbackRunner runner(io, Behaviour::Answer, "HTTP/1.0 200 OK\r\n\r\n{\"VALUE\":\"1.2\"}");
  EXPECT_EQ(test::run_read(io, get_runner_version(runner.endpoint())), "1.2");
}

TEST(HttpGet, CountsABrokenOrMissingReplyAsNoReply) {
  struct Case {
    const char* what;
    Behaviour behaviour;
    std::string answer;
  };
  const Case cases[] = {
      {"closes without answering", Behaviour::CloseEarly, ""},
      {"never answers", Behaviour::NeverAnswer, ""},
      {"body cut short", Behaviour::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}"},
      {"not HTTP", Behaviour::Answer, "{\"VALUE\":\"1.2\"}\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boost::asio::io_context io;
    LoopbackRunner runner(io, c.behaviour, c.answer);
    EXPECT_EQ(test::run_read(io, http_get(runner.endpoint(), "/vorn/inst")), std::nullopt);
  }
}

TEST(HttpGet, CountsARefusedConnectionAsNoReply) {
  boost::asio::io_context io;
  Endpoint endpoint;
  {
    // A port that was free a moment ago and has no listener now.
    boost::asio::ip::tcp::acceptor taken(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    endpoint.address = taken.local_endpoint();
  }
  EXPECT_EQ(test::run_read(io, http_get(endpoint, "/vorn/inst")), std::nullopt);
}

}  // namespace
}  // namespace oscquery
