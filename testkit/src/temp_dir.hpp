// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end of a test.
#pragma once

#include <string>

namespace testkit {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file below the folder and returns its path; executable makes it mode 0755.
  std::string write(const std::string& name, const std::string& contents,
                    bool executable = false) const;

 private:
  std::string path_;
};

}  // namespace testkit
