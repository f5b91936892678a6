// Names of a folder's entries, read one at a time; an entry that cannot be read is skipped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace controller {

// One read of a folder listing: an entry's name, an entry that could not be read, or the end.
struct FolderRead {
  enum class Kind : uint8_t { Name, Unreadable, End };
  Kind kind = Kind::End;
  std::string name;  // of a Name
};

// Unreadable entries in a row that end a listing, so that a folder failing on every read
// cannot hold the caller.
inline constexpr int MAX_UNREADABLE_IN_A_ROW = 64;

// The names that `read` hands out up to the end, in its order; an unreadable entry is
// skipped and the listing goes on.
std::vector<std::string> readable_names(const std::function<FolderRead()>& read);

// The entry names of the folder at `path` (without "." and ".."), in the system's order, those
// that cannot be read left out; none when the folder cannot be opened.
std::vector<std::string> folder_names(const std::filesystem::path& path);

}  // namespace controller
