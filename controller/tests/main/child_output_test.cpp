/*
 * Checks the UTF-8 test and the line reader for child output. A writer thread fills a pipe, and a
 * coroutine on one io_context drains it. The coroutine asks for exactly as many events as the
 * expected list holds. Each event is a line, an error or an end marker, and is compared by which
 * of these it is and by its content.
 */
#include "main/startup/child_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <thread>

namespace {

namespace asio = boost::asio;

TEST(Utf8, AcceptsWellFormedOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  constexpr Case CASES[] = {
      {"plain", true},         {"gr\xc3\xbc\xc3\x9f", true},
      {"\xe2\x82\xac", true},  {"\xf0\x9f\x8e\xb9", true},
      {"\xff", false},         {"\xc3", false},
      {"\xc0\xaf", false},     {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
      {"\xe2\x82", false},     {"a\x80z", false},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.text);
    // Each text carries its expected verdict, and SCOPED_TRACE names the text when a check fails.
    EXPECT_EQ(app::is_valid_utf8(c.text), c.valid);
  }
}

TEST(LineReader, SplitsLinesAndCutsLongRunsIntoBufferSizedPieces) {
  constexpr std::size_t MAX = app::LineReader::MAX_LINE_BYTES;
  const std::string euro = "\xe2\x82\xac";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    // A run of 20000 bytes, a line of exactly MAX, and a run whose cut would split a character.
    std::string data = "first\n" + std::string(20000, 'x') + "\r\n" + std::string(MAX, 'y') +
                       "\r\n" + std::string(MAX - 1, 'z') + euro + "z\n\xff\xfe\nlast";
    (void)!::write(fds[1], data.data(), data.size());
    ::close(fds[1]);
  });

  using Event = app::LineReader::Event;
  // The 20000-byte run comes back as two MAX pieces plus the 20000 - 2*MAX remainder. The y line
  // of exactly MAX is one event with no empty piece after it. The z run is cut after its MAX-1
  // bytes so the three-byte character stays whole in the next piece. CRLF endings lose their CR,
  // the invalid line becomes one error, the unterminated last line is still given, and End is
  // given again when asked once more.
  const std::vector<Event> expected = {std::string("first"),
                                       std::string(MAX, 'x'),
                                       std::string(MAX, 'x'),
                                       std::string(20000 - 2 * MAX, 'x'),
                                       std::string(MAX, 'y'),
                                       std::string(MAX - 1, 'z'),
                                       euro + "z",
                                       app::invalid_utf8_error(),
                                       std::string("last"),
                                       app::LineReader::End{},
                                       app::LineReader::End{}};
  asio::io_context io;
  app::LineReader reader(io.get_executor(), fds[0]);
  auto events = asio::co_spawn(
      io,
      [&]() -> asio::awaitable<std::vector<Event>> {
        std::vector<Event> all;
        // Exactly expected.size() events are awaited, so the last call checks that End repeats
        // after the stream has ended.
        for (size_t i = 0; i < expected.size(); ++i) all.push_back(co_await reader.next());
        co_return all;
      },
      asio::use_future);
  // run returns once the coroutine is done; joining afterwards lets the writer block on a full
  // pipe while the reader drains it.
  io.run();
  writer.join();

  auto got = events.get();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // index() compares which alternative each event holds; only lines and errors carry content
    // worth comparing.
    EXPECT_EQ(got[i].index(), expected[i].index());
    if (auto* line = std::get_if<std::string>(&got[i])) {
      EXPECT_EQ(*line, std::get<std::string>(expected[i]));
    }
    if (auto* error = std::get_if<std::error_code>(&got[i])) {
      EXPECT_EQ(error->message(), "stream did not contain valid UTF-8");
    }
  }
}

}  // namespace
