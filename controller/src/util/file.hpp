// Whole-file reads and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace util {

// The files read at start-up (settings, startup file, package version) are a few lines; a
// longer one is refused unread.
inline constexpr std::size_t MAX_FILE_BYTES = 1u << 20;

// The whole contents of a regular file (links followed) of at most MAX_FILE_BYTES; nullopt
// with the error when it cannot be opened or read, is something else (a folder, a device, a
// FIFO: opened without blocking and not read) or is longer.
std::optional<std::string> read_file(const std::filesystem::path& path, std::error_code& error);

// Replaces the file's contents so that a crash at any moment leaves either the old or the new
// contents: writes a temporary file in the same folder, syncs it and renames it over the
// target. A new file gets mode 0666 less the umask; a replaced one keeps its mode.
bool write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                           std::error_code& error);

}  // namespace util
