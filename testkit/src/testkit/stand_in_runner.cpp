// The stand-in runner's server: one listener, one coroutine per HTTP connection, and per
// WebSocket a reader and a writer fed by a queue of frames, all on the runner's own thread.
#include "testkit/stand_in_runner.hpp"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "testkit/runner_tree.hpp"

namespace testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Makes each co_await return the error code together with its results instead of throwing, so
// every step checks ec itself.
constexpr auto TUPLE = asio::as_tuple(asio::use_awaitable);

// One queued WebSocket message: a text frame carries a notification, a binary frame carries OSC.
struct Frame {
  bool text = false;
  std::string bytes;
};

// The out channel buffers up to 4096 frames; broadcast uses try_send, so once a client's buffer is
// full, further frames for it are dropped instead of blocking.
struct WsClient {
  explicit WsClient(tcp::socket socket) : ws(std::move(socket)), out(ws.get_executor(), 4096) {}
  websocket::stream<beast::tcp_stream> ws;
  asio::experimental::channel<void(error_code, Frame)> out;
};

}  // namespace

struct StandInRunner::Impl {
  asio::io_context io;
  // Keeps io.run from returning when nothing is pending, for example while the mode is Down and no
  // acceptor is open.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  tcp::acceptor acceptor{io};
  uint16_t port = 0;
  std::atomic<Mode> mode{Mode::Up};

  mutable std::mutex mutex;  // guards the tree and the records
  RunnerTree tree;
  std::vector<RecordedGet> gets;
  std::vector<RecordedOsc> osc;
  std::vector<RunnerClock::time_point> accepts;
  // Keyed by the exact request target, query included.
  std::map<std::string, StandInRunner::Answer> answers;  // by target

  // Runner thread only.
  std::vector<std::shared_ptr<WsClient>> clients;
  std::vector<tcp::socket> parked;  // accepted while stalled, never answered
  // Atomic so connections() can read it from the test thread without the mutex and without posting
  // to the runner thread.
  std::atomic<std::size_t> client_count{0};
  std::thread thread;

  explicit Impl(nlohmann::json root) : tree(std::move(root)) {}

  // Runs `f` on the runner's thread and waits for it.
  void run(const std::function<void()>& f) {
    // The posted lambda captures f and done by reference, which holds only because the caller
    // blocks until done is set; calling run from the runner's own thread would never return.
    std::promise<void> done;
    asio::post(io, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  void listen_on(uint16_t wanted) {
    // Binds to loopback only; wanted 0 lets the system choose a free port, which is read back so
    // port holds the real number.
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), wanted);
    acceptor.open(endpoint.protocol());
    // Lets leaving Down rebind the same port while earlier connections still linger in TIME_WAIT.
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    // Each listen_on starts its own accept loop; the previous loop ended when its acceptor was
    // closed.
    asio::co_spawn(io, listen(), asio::detached);
  }

  asio::awaitable<void> listen() {
    for (;;) {
      auto [ec, socket] = co_await acceptor.async_accept(TUPLE);
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
      if (ec) continue;
      {
        std::lock_guard lock(mutex);
        accepts.push_back(RunnerClock::now());
      }
      // The accept is recorded even in Reset, so tests can count attempts, and the socket closes
      // when it goes out of scope.
      if (mode == Mode::Reset) continue;  // the socket closes here
      asio::co_spawn(io, session(std::move(socket)), asio::detached);
    }
  }

  void park(tcp::socket socket) { parked.push_back(std::move(socket)); }

  asio::awaitable<void> session(tcp::socket socket) {
    // A parked socket stays open but is never read or answered, so the client sees a hung peer
    // until close_clients drops it.
    if (mode == Mode::Stall) {
      park(std::move(socket));
      co_return;
    }
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> request;
      auto [ec, n] = co_await http::async_read(stream, buffer, request, TUPLE);
      if (ec) co_return;
      // Checked again after every request, so a keep-alive connection opened before a stall stalls
      // too.
      if (mode == Mode::Stall) {
        park(stream.release_socket());
        co_return;
      }
      const std::string target(request.target());
      // Only an upgrade at "/" becomes a WebSocket; an upgrade request anywhere else is answered
      // as a plain GET.
      const bool upgrade = websocket::is_upgrade(request) && target == "/";
      std::optional<std::string> body;
      std::optional<StandInRunner::Answer> answer;
      {
        std::lock_guard lock(mutex);
        gets.push_back({target, RunnerClock::now(), upgrade});
        if (auto found = answers.find(target); found != answers.end()) answer = found->second;
        // A canned body takes priority over the tree, but an answer without one (only a delay or a
        // hang-up) still answers from the tree; no node and no body gives a 404 with an empty
        // body.
        if (!upgrade) body = answer && answer->body ? answer->body : tree.answer(target);
      }
      if (upgrade) {
        co_await websocket_session(stream.release_socket(), std::move(request));
        co_return;
      }
      if (answer && answer->delay.count() > 0) {
        asio::steady_timer timer(io, answer->delay);
        co_await timer.async_wait(TUPLE);
      }
      // Hanging up is leaving: the stream's end closes the socket. (A close called here, after
      // the co_await above, read a stack object of the coroutine that GCC 12 had ended: ASan's
      // stack-use-after-scope.)
      if (answer && answer->hang_up) co_return;
      http::response<http::string_body> response{body ? http::status::ok : http::status::not_found,
                                                 request.version()};
      response.set(http::field::content_type, "application/json");
      response.body() = body.value_or("");
      response.keep_alive(request.keep_alive());
      response.prepare_payload();
      if (answer && answer->reset_after) {
        // Sends only part of the response, then resets.
        co_await reset_within(stream, response, *answer->reset_after);
        co_return;
      }
      auto [write_ec, written] = co_await http::async_write(stream, response, TUPLE);
      // After a failed write, or when the request asked to close, the send side is shut down so
      // the peer sees end of stream; the socket itself closes when the coroutine ends.
      if (write_ec || !request.keep_alive()) {
        error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        co_return;
      }
    }
  }

  // Writes the first `bytes` of the response and resets the connection: the reader sees its
  // reply cut by a reset, not ended.
  static asio::awaitable<void> reset_within(beast::tcp_stream& stream,
                                            const http::response<http::string_body>& response,
                                            std::size_t bytes) {
    // Serializes the whole response to bytes first; for example, bytes 10 sends only "HTTP/1.1 2"
    // before the reset.
    std::ostringstream whole;
    whole << response;
    const std::string text = std::move(whole).str();
    co_await asio::async_write(stream, asio::buffer(text.data(), std::min(bytes, text.size())),
                               TUPLE);
    error_code ignored;
    // Linger turned on with a zero timeout makes close send a reset instead of a normal end of
    // stream.
    stream.socket().set_option(tcp::socket::linger(true, 0), ignored);
    stream.socket().close(ignored);
  }

  asio::awaitable<void> websocket_session(tcp::socket socket,
                                          http::request<http::string_body> request) {
    auto client = std::make_shared<WsClient>(std::move(socket));
    // The handshake reuses the request the HTTP loop has already read.
    auto [ec] = co_await client->ws.async_accept(request, TUPLE);
    if (ec) co_return;
    clients.push_back(client);
    client_count = clients.size();
    // The writer runs on its own, so a broadcast from this reader never waits on a slow socket,
    // and one client's frames go out in queue order.
    asio::co_spawn(io, writer(client), asio::detached);
    beast::flat_buffer buffer;
    for (;;) {
      auto [read_ec, n] = co_await client->ws.async_read(buffer, TUPLE);
      if (read_ec) break;
      // Text frames from clients are ignored; only binary frames are taken as OSC.
      if (client->ws.got_binary()) received(buffer);
      buffer.consume(buffer.size());
      // Returning here skips the removal below: the client stays in clients and its writer keeps
      // delivering broadcasts.
      if (mode == Mode::Stall) co_return;  // stays connected, no longer read
    }
    std::erase(clients, client);
    client_count = clients.size();
    // Closing the channel makes the writer's pending receive fail, which ends the writer.
    client->out.close();
  }

  void received(const beast::flat_buffer& buffer) {
    const auto* data = static_cast<const char*>(buffer.data().data());
    std::vector<char> packet(data, data + buffer.size());
    // A packet that fails to decode is still recorded, with no message, and leaves the tree
    // unchanged.
    auto message = decode(packet);
    RunnerTree::Effects effects;
    {
      std::lock_guard lock(mutex);
      if (message) effects = tree.apply(*message);
      osc.push_back({std::move(packet), std::move(message), RunnerClock::now()});
    }
    // Effects are computed under the mutex but broadcast after it is released, to every connected
    // client, the sender included.
    for (const auto& reply : effects.osc) broadcast(binary_frame(reply));
    for (const auto& notification : effects.notifications) broadcast({true, notification.dump()});
  }

  static Frame binary_frame(const OscMessage& message) {
    const auto bytes = encode(message);
    return {false, std::string(bytes.begin(), bytes.end())};
  }

  asio::awaitable<void> writer(std::shared_ptr<WsClient> client) {
    for (;;) {
      auto [ec, frame] = co_await client->out.async_receive(TUPLE);
      if (ec) co_return;
      client->ws.text(frame.text);
      auto [write_ec, n] = co_await client->ws.async_write(asio::buffer(frame.bytes), TUPLE);
      if (write_ec) co_return;
    }
  }

  void broadcast(const Frame& frame) {
    for (auto& client : clients) client->out.try_send(error_code{}, frame);
  }

  void close_clients() {
    for (auto& client : clients) {
      error_code ec;
      // Closing the socket makes pending reads fail; clients is cleared first, so the sessions'
      // own erase then finds nothing to remove.
      beast::get_lowest_layer(client->ws).socket().close(ec);
      client->out.close();
    }
    clients.clear();
    client_count = 0;
    // Dropping the parked sockets closes them.
    parked.clear();
  }
};

nlohmann::json StandInRunner::fixture() {
  // A missing or malformed fixture file makes parse throw.
  std::ifstream in(VORN_RUNNER_FIXTURE);
  return nlohmann::json::parse(in);
}

StandInRunner::StandInRunner(nlohmann::json tree, uint16_t port)
    : impl_(std::make_unique<Impl>(std::move(tree))) {
  // Listening starts before the thread does, so port_ is known when the constructor returns, and
  // early connections wait in the backlog.
  impl_->listen_on(port);
  port_ = impl_->port;
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

StandInRunner::~StandInRunner() {
  // The acceptor and clients belong to the runner thread, so they are closed there; releasing the
  // work guard and stopping io then end run even while coroutines are still suspended.
  impl_->run([this] {
    error_code ec;
    impl_->acceptor.close(ec);
    impl_->close_clients();
  });
  impl_->work.reset();
  impl_->io.stop();
  impl_->thread.join();
}

void StandInRunner::set_mode(Mode mode) {
  impl_->run([&] {
    // Entering Down closes the acceptor, and leaving Down listens again on the same port_; Down
    // and Reset also drop WebSocket clients and parked sockets, while Stall only changes how later
    // reads are handled.
    const Mode old = impl_->mode.exchange(mode);
    if (mode == Mode::Down && old != Mode::Down) {
      error_code ec;
      impl_->acceptor.close(ec);
    } else if (mode != Mode::Down && old == Mode::Down) {
      impl_->listen_on(port_);
    }
    if (mode == Mode::Down || mode == Mode::Reset) impl_->close_clients();
  });
}

void StandInRunner::answer(const std::string& target, Answer answer) {
  std::lock_guard lock(impl_->mutex);
  // Replaces any earlier answer for the target; sessions look it up per request, so it takes
  // effect from the next request on.
  impl_->answers[target] = std::move(answer);
}

void StandInRunner::clear_answers() {
  std::lock_guard lock(impl_->mutex);
  impl_->answers.clear();
}

void StandInRunner::close_connections() {
  impl_->run([this] { impl_->close_clients(); });
}

void StandInRunner::notify(const nlohmann::json& notification) {
  impl_->run([&] { impl_->broadcast({true, notification.dump()}); });
}

void StandInRunner::send_text(std::string text) {
  impl_->run([&] { impl_->broadcast({true, std::move(text)}); });
}

void StandInRunner::push_osc(const OscMessage& message) {
  impl_->run([&] { impl_->broadcast(Impl::binary_frame(message)); });
}

std::vector<RecordedGet> StandInRunner::gets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->gets;
}

std::vector<RunnerClock::time_point> StandInRunner::accepts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepts;
}

std::vector<RecordedOsc> StandInRunner::osc() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->osc;
}

std::vector<OscMessage> StandInRunner::messages() const {
  std::vector<OscMessage> out;
  // Frames that did not decode are skipped.
  for (const auto& frame : osc()) {
    if (frame.message) out.push_back(*frame.message);
  }
  return out;
}

void StandInRunner::clear_records() {
  std::lock_guard lock(impl_->mutex);
  impl_->gets.clear();
  impl_->osc.clear();
  impl_->accepts.clear();
}

std::size_t StandInRunner::connections() const {
  return impl_->client_count;
}

nlohmann::json StandInRunner::tree() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->tree.root();
}

// The change is applied to a copy, and the copy is rebuilt through RunnerTree so FULL_PATH is
// filled in again; holding the mutex means no request sees a half-edited tree, and change must not
// call this runner's locking methods.
void StandInRunner::edit_tree(const std::function<void(nlohmann::json& root)>& change) {
  std::lock_guard lock(impl_->mutex);
  nlohmann::json root = impl_->tree.root();
  change(root);
  impl_->tree = RunnerTree(std::move(root));
}

// Polls every 2 ms; the condition is checked at least once even with a zero timeout.
bool StandInRunner::wait_until(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
  const auto deadline = RunnerClock::now() + timeout;
  while (!condition()) {
    if (RunnerClock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testkit
