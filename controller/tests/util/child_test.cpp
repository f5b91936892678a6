// Starting child processes: what they inherit, start errors, and their end with the thread
// that started them.
#include "util/child.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "temp_dir.hpp"
#include "testkit/emulation.hpp"

namespace {

using namespace std::chrono_literals;

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  ::close(fd);
  return text;
}

// Whether the process has ended (gone, or a zombie nobody has collected yet).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  return paren == std::string::npos || text.compare(paren, 3, ") Z") == 0;
}

bool wait_ended(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(Child, RunsAProgramFromPathWithFreshDescriptorsAndSignals) {
  VORN_SKIP_UNDER_EMULATION("the emulator's own descriptors show in the child's listing");
  // A descriptor of this process that is not marked close-on-exec, and an ignored signal.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignore, &previous);
  std::error_code error;
  std::optional<util::Child> child = util::Child::spawn(
      "sh",
      {"-c",
       "ls /proc/self/fd | wc -l; grep SigIgn /proc/self/status; echo oops >&2; read x; "
       "echo read $?"},
      error);
  ::sigaction(SIGUSR1, &previous, nullptr);
  ::close(leaked);
  ASSERT_TRUE(child) << error.message();
  const std::string out = read_all(child->take_stdout());
  EXPECT_EQ(read_all(child->take_stderr()), "oops\n");
  // 0, 1, 2 and the one that ls opens; nothing ignored; standard input is empty.
  EXPECT_EQ(out, "4\nSigIgn:\t0000000000000000\nread 1\n");
}

TEST(Child, ReportsAProgramThatCannotRunAsAStartError) {
  testkit::TempDir dir;
  struct Case {
    std::string cmd;
    std::errc error;
  };
  const Case cases[] = {
      {dir.file("missing"), std::errc::no_such_file_or_directory},
      {"vorn-no-such-program-anywhere", std::errc::no_such_file_or_directory},
      {dir.write("not-executable", "#!/bin/sh\n"), std::errc::permission_denied},
      {"", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    std::error_code error;
    EXPECT_FALSE(util::Child::spawn(c.cmd, {}, error));
    EXPECT_TRUE(error == c.error) << error.message();
  }
}

TEST(Child, EndsWhenTheThreadThatStartedItEnds) {
  // The handle outlives the thread, so only the thread's end can end the child.
  std::optional<util::Child> kept;
  std::thread starter([&] {
    std::error_code error;
    if (auto child = util::Child::spawn("sleep", {"30"}, error)) kept.emplace(std::move(*child));
  });
  starter.join();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(wait_ended(kept->pid(), 5s));
}

}  // namespace
