// Shared pieces of the fuzz targets. Each target defines LLVMFuzzerTestOneInput; it is linked
// either with libFuzzer (clang) or with replay_main.cpp, which feeds it the checked-in corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "unit/startup/temp_dir.h"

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

// An input (or what came of it) in quotes for a report, its start only.
inline std::string quoted(std::string_view text) {
  return "\"" + std::string(text.substr(0, 300)) + "\"";
}

// A private folder that lives as long as the process; libFuzzer runs every input in one
// process, so it is made once and emptied between inputs.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view tag)
      : dir_("quadrivia-fuzz-" + std::string(tag)), path_(std::filesystem::canonical(dir_.path())) {}

  const std::filesystem::path& path() const { return path_; }

  // Removes everything inside, keeping the folder.
  void empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  test::TempDir dir_;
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
