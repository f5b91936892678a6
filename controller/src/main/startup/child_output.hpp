// Forwarding a child program's output to syslog, line by line, until the child exits.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "util/child.hpp"
#include "util/syslog.hpp"

namespace app {

// Reads one pipe line by line through an 8192-byte buffer. A line is at most that long: a
// longer run without a line end comes in pieces of that size (cut before a UTF-8 character
// that would not fit whole), so whatever a child writes, the reader holds at most one buffer.
class LineReader {
 public:
  struct End {};
  static constexpr std::size_t MAX_LINE_BYTES = 8192;
  // A line without its ending ("\n" or "\r\n"), a read error (a line that is not valid UTF-8
  // is one), or the end of the stream.
  using Event = std::variant<std::string, std::error_code, End>;

  LineReader(const boost::asio::any_io_executor& executor, int fd);  // takes ownership of fd

  boost::asio::awaitable<Event> next();

 private:
  // Takes the first MAX_LINE_BYTES of pending_, fewer when that would split a character.
  // Only while pending_ holds more than that.
  std::string take_piece();

  boost::asio::posix::stream_descriptor pipe_;
  std::string pending_;
  bool ended_ = false;
};

// The error of a line that is not valid UTF-8.
std::error_code invalid_utf8_error();

bool is_valid_utf8(std::string_view text);

// Logs the child's standard output lines (informational), its standard error lines and read
// errors of either pipe (error) under the connection's identity. An ended pipe is not read
// again. Returns the child's exit result once it has exited, or nullopt when running was
// found clear after a line.
boost::asio::awaitable<std::optional<util::ExitResult>> forward_output(
    util::Child& child, LineReader& out, LineReader& err, const util::Syslog& log,
    const std::atomic<bool>& running);

// Waits for the child's exit without blocking a thread.
boost::asio::awaitable<util::ExitResult> wait_exit(util::Child& child);

}  // namespace app
