#include "main/startup/limits.hpp"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// Runs body in a child process, so the limits of the test process stay as they were; the
// child's exit status is body's result.
int in_child(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

bool limit_is(int resource, rlim_t value) {
  rlimit limit{};
  return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur == value && limit.rlim_max == value;
}

// Gives up the capability to raise hard limits, as an ordinary user never had it.
void drop_sys_resource() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  ::syscall(SYS_capget, &header, data);
  data[0].effective &= ~(1u << CAP_SYS_RESOURCE);
  data[0].permitted &= ~(1u << CAP_SYS_RESOURCE);
  ::syscall(SYS_capset, &header, data);
}

TEST(Limits, FlagsSayWhichRequestWasGranted) {
  EXPECT_EQ(in_child([] {
              app::Capabilities caps = app::raise_limits();
              bool memlock = limit_is(RLIMIT_MEMLOCK, RLIM_INFINITY);
              bool rtprio = limit_is(RLIMIT_RTPRIO, 95);
              return caps.memlock_ok == memlock && caps.rtprio_ok == rtprio ? 0 : 1;
            }),
            0);
}

TEST(Limits, RefusedRequestsClearTheFlagsAndChangeNothing) {
  EXPECT_EQ(in_child([] {
              rlimit low{0, 0};
              ::setrlimit(RLIMIT_MEMLOCK, &low);
              ::setrlimit(RLIMIT_RTPRIO, &low);
              drop_sys_resource();
              app::Capabilities caps = app::raise_limits();
              if (caps.memlock_ok || caps.rtprio_ok) return 1;
              return limit_is(RLIMIT_MEMLOCK, 0) && limit_is(RLIMIT_RTPRIO, 0) ? 0 : 2;
            }),
            0);
}

}  // namespace
