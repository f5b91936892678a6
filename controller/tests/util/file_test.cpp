/*
 * Checks util::read_file against a temporary directory. It holds a plain file, a file of exactly
 * MAX_FILE_BYTES and one a byte longer, symlinks to that file and to a device, a FIFO, a
 * directory, and a missing name. Each case pairs the expected contents with the error condition
 * left in the error_code.
 */
#include "util/file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "temp_dir.hpp"

namespace {

TEST(ReadFile, ReadsOnlyRegularFilesOfBoundedSize) {
  testkit::TempDir dir;
  const std::string limit(util::MAX_FILE_BYTES, 'a');
  dir.write("text", "some text\n");
  dir.write("limit", limit);
  // One byte past MAX_FILE_BYTES gives file_too_large, while exactly MAX_FILE_BYTES reads, so the
  // limit is inclusive.
  dir.write("beyond", limit + "a");
  std::filesystem::create_symlink(dir.file("text"), dir.file("link"));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
  // A FIFO with no writer must return invalid_argument at once instead of blocking the read.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("folder"));

  struct Case {
    const char* name;
    std::optional<std::string> contents;
    std::errc error;
  };
  const Case cases[] = {
      {"text", "some text\n", std::errc()},
      {"link", "some text\n", std::errc()},
      {"limit", limit, std::errc()},
      {"beyond", std::nullopt, std::errc::file_too_large},
      {"zero", std::nullopt, std::errc::invalid_argument},  // a device, never read
      {"fifo", std::nullopt, std::errc::invalid_argument},  // no writer is waited for
      {"folder", std::nullopt, std::errc::is_a_directory},
      {"missing", std::nullopt, std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error;
    std::optional<std::string> read = util::read_file(dir.file(c.name), error);
    EXPECT_TRUE(read == c.contents);  // not printed: a megabyte
    // Success cases use errc(), the zero value, so the error code must be left clear when contents
    // come back.
    EXPECT_EQ(error, std::make_error_condition(c.error)) << error.message();
  }
}

}  // namespace
