// Shared pieces of the fuzz targets. Each target defines LLVMFuzzerTestOneInput; it is linked
// either with libFuzzer (clang) or with replay_main.cpp, which feeds it the checked-in corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace quadrivia::fuzz {

// A broken invariant aborts, so libFuzzer saves the input and the replay test fails.
[[noreturn]] inline void broken(const char* file, int line, const char* what,
                                std::string_view detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %.*s\n", file, line, what,
               static_cast<int>(detail.size() > 400 ? 400 : detail.size()), detail.data());
  std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A private folder that lives as long as the process; libFuzzer runs every input in one
// process, so it is made once and emptied between inputs.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quadrivia-fuzz-").string();
    pattern += tag;
    pattern += "-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data())) {
      path_ = std::filesystem::canonical(made);
    } else {
      std::perror("mkdtemp");
      std::abort();
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Removes everything inside, keeping the folder.
  void empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::filesystem::path path_;
};

// Replaces the file's content; plain writes, since a synced, atomic one per input would
// slow the fuzzer down a hundredfold.
inline void write_plain(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr;
  // fwrite may not be given a null buffer, even for nothing.
  if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace quadrivia::fuzz

#define FUZZ_CHECK(condition, detail)                                                  \
  do {                                                                                 \
    if (!(condition)) ::quadrivia::fuzz::broken(__FILE__, __LINE__, #condition, detail); \
  } while (false)
