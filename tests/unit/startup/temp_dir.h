// A fresh directory under the system's temporary folder, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quadrivia::test {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "quadrivia-test") {
    // mkdtemp fills in the six X's in place, so the string's own buffer must be writable, and
    // afterwards it holds the created path.
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // Copies are refused because each copy would remove the same directory when destroyed.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Errors are swallowed so the destructor never throws; a directory that cannot be removed is
  // left behind.
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spit(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace quadrivia::test
