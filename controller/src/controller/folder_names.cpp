// Names of a folder's entries, read one at a time; an entry that cannot be read is skipped.
#include "controller/folder_names.hpp"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace controller {

std::vector<std::string> readable_names(const std::function<FolderRead()>& read) {
  std::vector<std::string> names;
  // The count restarts at every readable name, so only 64 unreadable reads in a row end the
  // listing; 63 failures followed by a name let the listing go on.
  for (int unreadable = 0; unreadable < MAX_UNREADABLE_IN_A_ROW;) {
    FolderRead next = read();
    if (next.kind == FolderRead::Kind::End) break;
    if (next.kind == FolderRead::Kind::Unreadable) {
      ++unreadable;
      continue;
    }
    unreadable = 0;
    names.push_back(std::move(next.name));
  }
  return names;
}

std::vector<std::string> folder_names(const std::filesystem::path& path) {
  // The folder is closed with closedir on every way out, including the empty return below.
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
  if (!folder) return {};
  return readable_names([&]() -> FolderRead {
    while (true) {
      // readdir returns null both at the end and on an error, so errno is cleared first: still
      // zero means End, set means Unreadable.
      errno = 0;
      const dirent* entry = ::readdir(folder.get());
      if (entry == nullptr)
        return {errno == 0 ? FolderRead::Kind::End : FolderRead::Kind::Unreadable, {}};
      // "." and ".." are skipped by reading again, never handed to readable_names.
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        return {FolderRead::Kind::Name, entry->d_name};
    }
  });
}

}  // namespace controller
