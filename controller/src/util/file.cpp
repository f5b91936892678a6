// File helpers on plain POSIX descriptors.
#include "util/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

// Loops until every byte is written, because write may store only part; EINTR retries, and any
// other error returns false with errno left for the caller's last_error.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::error_code& error) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = last_error();
    return std::nullopt;
  }
  // Every refusal after a successful open goes through here, so the descriptor is closed exactly
  // once on each failure path.
  auto refuse = [&](std::errc reason) {
    error = std::make_error_code(reason);
    ::close(fd);
    return std::nullopt;
  };
  struct stat entry {};
  // The checks use fstat on the opened descriptor, so they apply to exactly the file that will be
  // read.
  if (::fstat(fd, &entry) != 0) return refuse(std::errc(errno));
  if (S_ISDIR(entry.st_mode)) return refuse(std::errc::is_a_directory);
  if (!S_ISREG(entry.st_mode)) return refuse(std::errc::invalid_argument);
  if (static_cast<std::size_t>(entry.st_size) > MAX_FILE_BYTES) {
    return refuse(std::errc::file_too_large);
  }
  std::string contents;
  char buffer[8192];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return refuse(std::errc(errno));
    }
    // It grew since fstat.
    if (contents.size() + static_cast<std::size_t>(n) > MAX_FILE_BYTES) {
      return refuse(std::errc::file_too_large);
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  error.clear();
  return contents;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                           std::error_code& error) {
  std::filesystem::path temporary = path;
  // The temporary sits beside the target, e.g. "settings.json.tmp1234" for process 1234, so the
  // rename stays within one folder.
  temporary += ".tmp" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = last_error();
    return false;
  }
  struct stat existing {};
  // When the target does not exist, stat fails and chmod is skipped; the steps run in order, and
  // the first that fails stops the rest.
  bool ok = (::stat(path.c_str(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
            write_all(fd, contents) && ::fsync(fd) == 0;
  // The error is taken before close so that close cannot overwrite errno; a close failure counts
  // only when everything before it succeeded.
  if (!ok) error = last_error();
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = last_error();
  }
  // Renamed only after a successful close, so a half-written temporary never replaces the target.
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = last_error();
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  error.clear();
  return true;
}

}  // namespace util
