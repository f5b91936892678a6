/*
 * Tests config::Config::read_or_default, parse_config, to_text and config::write against files in
 * a temporary folder. A settings text is either an object with a required "volume" and optional,
 * nullable "oscport" and "param_step_detents", or an array of exactly those three values. Any flaw
 * makes the whole text fall back to DEFAULTS. A text beyond the size or depth limits is also
 * reported with one line on standard error, while a merely broken text is silent. Writing produces
 * one fixed pretty form, replaces the target while keeping its mode, and leaves no other file in
 * the folder.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "temp_dir.hpp"
#include "util/file.hpp"

namespace {

using config::Config;

// The values every refused or unreadable file reads as, given in the order volume, oscport,
// param_step_detents, the same order as the array form.
constexpr Config DEFAULTS{178, 2345, 1};

// A settings text and the Config that reading it from a file must give.
struct Case {
  const char* text;
  Config expected;
};

// Accepted forms: an absent or null optional key reads as none, unknown keys are ignored even when
// repeated and deeply nested, and white space may surround the value. Refused forms: volume
// outside 0..255, volume written with a fraction or exponent, as a string or as null, a missing
// volume, a repeated known key, oscport over 65535, text after the value, an array of the wrong
// length, a bare number, an empty text and a truncated one.
const Case CASES[] = {
    {R"({"volume":200})", {200, std::nullopt, std::nullopt}},
    {R"({"volume":0,"oscport":65535,"param_step_detents":255})", {0, 65535, 255}},
    {R"({"volume":5,"oscport":null,"param_step_detents":null})", {5, std::nullopt, std::nullopt}},
    {R"([178,2345,1])", DEFAULTS},
    {R"([7,null,3])", {7, std::nullopt, 3}},
    {R"({"volume":9,"extra":{"deep":[1,2,{"x":null}]},"extra":-1.5})",
     {9, std::nullopt, std::nullopt}},
    {" \n{\"volume\": 1}\n\t ", {1, std::nullopt, std::nullopt}},
    // Every one of these is refused as a whole, valid keys included.
    {R"({"volume":256,"oscport":1,"param_step_detents":2})", DEFAULTS},
    {R"({"volume":-1,"oscport":1})", DEFAULTS},
    {R"({"volume":1.0})", DEFAULTS},
    {R"({"volume":1e2})", DEFAULTS},
    {R"({"volume":"1"})", DEFAULTS},
    {R"({"volume":null})", DEFAULTS},
    {R"({"oscport":1,"param_step_detents":2})", DEFAULTS},
    {R"({"volume":1,"oscport":1,"oscport":2})", DEFAULTS},
    {R"({"volume":1,"oscport":65536})", DEFAULTS},
    {R"({"volume":1} x)", DEFAULTS},
    {R"([1,2])", DEFAULTS},
    {R"([1,2,3,4])", DEFAULTS},
    {R"(200)", DEFAULTS},
    {"", DEFAULTS},
    {"{\"volume\":", DEFAULTS},
};

// All cases share one file that is overwritten each round, so SCOPED_TRACE names the text of the
// failing case.
TEST(ConfigReadOrDefault, ReadsStrictlyOrFallsBackToDefaults) {
  testkit::TempDir dir;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Config::read_or_default(dir.write("control.json", c.text)), c.expected);
  }
}

// A missing file, a folder, a FIFO and a link to /dev/zero all give the defaults.
TEST(ConfigReadOrDefault, MissingOrUnreadableGivesDefaults) {
  testkit::TempDir dir;
  EXPECT_EQ(Config::read_or_default(dir.file("missing.json")), DEFAULTS);
  EXPECT_EQ(Config::read_or_default(dir.path()), DEFAULTS);  // a folder cannot be read
  // Neither is waited for nor read without end.
  ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
  EXPECT_EQ(Config::read_or_default(dir.file("fifo.json")), DEFAULTS);
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.json"));
  EXPECT_EQ(Config::read_or_default(dir.file("zero.json")), DEFAULTS);
}

// 100000 nested brackets would exhaust the stack of a recursive parser; parse_config must return a
// JsonError instead.
TEST(ConfigReadOrDefault, DeepNestingIsRefusedNotFatal) {
  std::string deep =
      "{\"volume\":3,\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_TRUE(std::holds_alternative<config::JsonError>(config::parse_config(deep)));
}

TEST(ConfigReadOrDefault, RefusesATextBeyondItsLimitsWithOneLine) {
  testkit::TempDir dir;
  const std::string deep =
      "{\"volume\":3,\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // A valid object padded with MAX_JSON_BYTES spaces goes past the size limit by the object's 12
  // bytes; the expected line ties that limit to 1048576.
  const std::string bulky = "{\"volume\":3}" + std::string(config::MAX_JSON_BYTES, ' ');
  struct Case {
    std::string text;
    std::string line;
  };
  // The deep case expects parse_config's own error text, so this checks that read_or_default
  // passes that text through unchanged.
  const Case cases[] = {
      {deep, std::get<config::JsonError>(config::parse_config(deep)).to_string()},
      {bulky, "document of " + std::to_string(bulky.size()) + " bytes, more than 1048576"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto path = dir.write("control.json", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Config::read_or_default(path), DEFAULTS);
    // The one reported line is "ignored the settings file <path>: <reason>" followed by a newline.
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "ignored the settings file " + std::filesystem::path(path).string() + ": " + c.line + "\n");
  }
  const auto refused = config::parse_config(bulky);
  ASSERT_TRUE(std::holds_alternative<config::JsonError>(refused));
  // beyond_limits marks a refusal by size or depth, as opposed to a syntax error; only such a
  // refusal is reported, as the silent truncated case below shows.
  EXPECT_TRUE(std::get<config::JsonError>(refused).beyond_limits);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Config::read_or_default(dir.write("control.json", "{\"volume\":")), DEFAULTS);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a broken file says nothing
}

// The written form has a two-space indent, keys in this fixed order, absent values as null, and no
// final newline.
TEST(ConfigText, ExactWrittenForm) {
  EXPECT_EQ(config::to_text(DEFAULTS),
            "{\n  \"volume\": 178,\n  \"oscport\": 2345,\n  \"param_step_detents\": 1\n}");
  EXPECT_EQ(config::to_text({200, std::nullopt, std::nullopt}),
            "{\n  \"volume\": 200,\n  \"oscport\": null,\n  \"param_step_detents\": null\n}");
}

// A file holding only a volume round-trips: the missing keys are written as null, and null reads
// back as none, giving an equal Config.
TEST(ConfigWrite, RoundTripsThroughTheFile) {
  testkit::TempDir dir;
  std::string path = dir.write("control.json", R"({"volume":200})");
  Config read = Config::read_or_default(path);
  ASSERT_TRUE(config::write(path, read));
  std::error_code error;
  EXPECT_EQ(util::read_file(path, error),
            "{\n  \"volume\": 200,\n  \"oscport\": null,\n  \"param_step_detents\": null\n}");
  EXPECT_EQ(Config::read_or_default(path), read);
}

// The old text is longer than the new one, so reading DEFAULTS back shows that no old tail
// survives; the 0640 mode must be kept, and a single folder entry shows that no temporary file is
// left behind.
TEST(ConfigWrite, ReplacesAtomicallyAndKeepsTheMode) {
  testkit::TempDir dir;
  std::string path = dir.write("control.json", "old contents that are longer than the new");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(config::write(path, DEFAULTS));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(Config::read_or_default(path), DEFAULTS);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A missing parent folder fails. A target that is a folder fails too and keeps its contents, and
// the single entry shows that no temporary file stays next to "taken".
TEST(ConfigWrite, FailureLeavesTheOldFile) {
  testkit::TempDir dir;
  EXPECT_FALSE(config::write(dir.file("no/such/folder/control.json"), DEFAULTS));
  // A target that is a folder cannot be replaced; the folder and its contents stay.
  std::string folder = dir.file("taken");
  std::filesystem::create_directory(folder);
  dir.write("taken/keep", "x");
  EXPECT_FALSE(config::write(folder, DEFAULTS));
  EXPECT_TRUE(std::filesystem::exists(folder + "/keep"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
