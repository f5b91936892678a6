// The data-file folder's listing: every readable entry, past the ones that cannot be read.
#include "controller/folder_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace controller {
namespace {

using Kind = FolderRead::Kind;

TEST(ReadableNames, SkipsAnEntryThatCannotBeReadAndGoesOn) {
  const FolderRead name_a{Kind::Name, "a.wav"}, name_b{Kind::Name, "b.wav"};
  const FolderRead unreadable{Kind::Unreadable, {}}, end{Kind::End, {}};
  struct Case {
    const char* what;
    std::vector<FolderRead> reads;
    std::vector<std::string> names;
  };
  // endless fails on every read, three times the bound in a row, before the reader reports End.
  // bounded has a name, then one failure fewer than the bound in a row, then another name.
  const std::vector<FolderRead> endless(3 * MAX_UNREADABLE_IN_A_ROW, unreadable);
  std::vector<FolderRead> bounded(MAX_UNREADABLE_IN_A_ROW - 1, unreadable);
  bounded.insert(bounded.begin(), name_a);
  bounded.push_back(name_b);
  const Case cases[] = {
      {"all readable", {name_a, name_b, end}, {"a.wav", "b.wav"}},
      {"one unreadable between", {name_a, unreadable, name_b, end}, {"a.wav", "b.wav"}},
      {"unreadable first", {unreadable, unreadable, name_b, end}, {"b.wav"}},
      {"fewer failures in a row than the bound", bounded, {"a.wav", "b.wav"}},
      {"failing on every read", endless, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t at = 0;
    // Hands out the scripted reads in order, then End for any read after them.
    const auto read = [&] { return at < c.reads.size() ? c.reads[at++] : end; };
    EXPECT_EQ(readable_names(read), c.names);
    EXPECT_LE(at, c.reads.size());
  }
}

TEST(FolderNames, ListsEveryEntryButTheDotsAndNothingOfAMissingFolder) {
  testkit::TempDir dir;
  dir.write("b.wav", "");
  dir.write(".hidden", "");
  std::filesystem::create_directory(dir.file("sub"));
  std::vector<std::string> names = folder_names(dir.path());
  // The listing's order is not fixed, so it is sorted before comparing. Hidden files and
  // directories are listed, and only the "." and ".." entries are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "b.wav", "sub"}));
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(folder_names(dir.file("missing")).empty());
}

}  // namespace
}  // namespace controller
