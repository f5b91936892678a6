// Line readers on pipes and the forwarding of child output to syslog.
#include "main/startup/child_output.hpp"

#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>

namespace app {
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

// Gives errors back as tuple elements instead of throwing, so each caller decides what an error
// means.
constexpr auto as_tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// Error category behind invalid_utf8_error; its message ignores the code value.
class Utf8Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "utf8"; }
  std::string message(int) const override { return "stream did not contain valid UTF-8"; }
};

// Waits until the surrounding operator|| cancels it.
asio::awaitable<void> wait_forever() {
  // A timer set to the latest time point never expires by itself, so only cancellation by
  // operator|| ends this wait.
  asio::steady_timer forever(co_await asio::this_coro::executor,
                             asio::steady_timer::time_point::max());
  co_await forever.async_wait(as_tuple_awaitable);
}

// Returns when running is found clear after a line; never at the end of the stream.
asio::awaitable<void> pump(LineReader& reader, util::Severity severity, const util::Syslog& log,
                           const std::atomic<bool>& running) {
  while (true) {
    LineReader::Event event = co_await reader.next();
    if (std::holds_alternative<LineReader::End>(event)) {
      // An ended stream must not win the operator|| race, or exhausted output would pass for the
      // child's exit; the pump parks until another branch wins.
      co_await wait_forever();
      co_return;
    }
    if (auto* line = std::get_if<std::string>(&event)) {
      log.log(severity, *line);
    } else {
      log.error(std::get<std::error_code>(event).message());
    }
    // running is read only after each event, so a pump blocked on a silent pipe notices a clear
    // flag only when its next line or error arrives.
    if (!running.load(std::memory_order_relaxed)) co_return;
  }
}

}  // namespace

std::error_code invalid_utf8_error() {
  static const Utf8Category category;
  return {1, category};
}

// The lead byte sets the number of continuation bytes and the first code bits; C0, C1, F5 to FF
// and stray continuation bytes are rejected at once. Example: E2 82 AC gives 0x2, then 0x82, then
// 0x20AC, which passes.
bool is_valid_utf8(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = byte(i);
    size_t extra = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte would sit at i + extra, which must still lie inside the text.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

LineReader::LineReader(const asio::any_io_executor& executor, int fd) : pipe_(executor, fd) {}

asio::awaitable<LineReader::Event> LineReader::next() {
  // After End has been returned once, every later call returns End again without reading.
  if (ended_) co_return End{};
  // Room for a line of MAX_LINE_BYTES and its "\r\n"; a full buffer without '\n' is not_found.
  auto buffer = asio::dynamic_buffer(pending_, MAX_LINE_BYTES + 2);
  // length counts up to and including the '\n'; any bytes read past it stay in pending_ for the
  // next call.
  auto [error, length] = co_await asio::async_read_until(pipe_, buffer, '\n', as_tuple_awaitable);
  std::string line;
  if (error == asio::error::eof) {
    // More than a line's worth can still be pending at the end (the buffer holds up to two extra
    // bytes), so a piece is handed out and ended_ stays clear until the rest has been returned.
    if (pending_.size() > MAX_LINE_BYTES) {
      line = take_piece();
    } else {
      ended_ = true;
      if (pending_.empty()) co_return End{};
      line = std::exchange(pending_, {});
    }
  } else if (error == asio::error::not_found) {
    line = take_piece();
  } else if (error == asio::error::operation_aborted) {
    // Cancellation is rethrown so the coroutine ends instead of reporting a read error.
    throw boost::system::system_error(error);
  } else if (error) {
    co_return std::error_code(error);
  } else {
    // length - 1 drops the '\n'. Example: "ab\r\n" gives length 4, then "ab\r", then "ab".
    line = pending_.substr(0, length - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Example: 8193 bytes and a '\n' fill the 8194-byte buffer exactly; a piece of at most 8192
    // bytes is taken, and the rest with its ending comes as the next line.
    if (line.size() > MAX_LINE_BYTES) {
      line = take_piece();
    } else {
      pending_.erase(0, length);
    }
  }
  // Runs after any cut; an invalid line is still consumed and reported as the UTF-8 error.
  if (!is_valid_utf8(line)) co_return invalid_utf8_error();
  co_return line;
}

std::string LineReader::take_piece() {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
  auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  std::size_t cut = MAX_LINE_BYTES;
  // A cut inside a character moves back to its lead byte, at most three bytes.
  if (continuation(cut)) {
    // Steps back over at most two more continuation bytes, down to cut - 3; the cut moves only if
    // that byte is a lead byte (0xC0 or more). Example: a three-byte character at 8191 moves the
    // cut to 8191.
    std::size_t lead = cut - 1;
    while (lead + 3 > cut && continuation(lead)) --lead;
    if (byte(lead) >= 0xC0) cut = lead;
  }
  std::string piece = pending_.substr(0, cut);
  pending_.erase(0, cut);
  return piece;
}

asio::awaitable<util::ExitResult> wait_exit(util::Child& child) {
  // The stream_descriptor owns and closes this copy, so the child's own descriptor stays open.
  int fd = ::dup(child.exit_fd());
  if (fd < 0) co_return util::ExitResult{0, {errno, std::system_category()}};
  asio::posix::stream_descriptor exit_fd(co_await asio::this_coro::executor, fd);
  while (true) {
    // Readability only wakes the loop; try_wait comes first each round, so an exit that has
    // already happened returns without waiting.
    if (auto result = child.try_wait()) co_return *result;
    auto [error] =
        co_await exit_fd.async_wait(asio::posix::stream_descriptor::wait_read, as_tuple_awaitable);
    if (error == asio::error::operation_aborted) throw boost::system::system_error(error);
    if (error) co_return util::ExitResult{0, std::error_code(error)};
  }
}

asio::awaitable<std::optional<util::ExitResult>> forward_output(util::Child& child, LineReader& out,
                                                                LineReader& err,
                                                                const util::Syslog& log,
                                                                const std::atomic<bool>& running) {
  // The first branch to finish cancels the others; pumps never end at the end of a stream, so only
  // the child's exit or a clear running flag ends the race.
  auto ended = co_await (wait_exit(child) || pump(out, util::Severity::Info, log, running) ||
                         pump(err, util::Severity::Error, log, running));
  // Index 0 is wait_exit; a pump winning means running was found clear.
  if (ended.index() == 0) co_return std::get<0>(ended);
  co_return std::nullopt;
}

}  // namespace app
