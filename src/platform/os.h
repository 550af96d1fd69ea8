// Operating-system services: threads, the monotonic clock, files, processes and the
// diagnostic lines on standard error. Plain C++ and POSIX; no toolkit involved.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quadrivia {

// ---- clock ---------------------------------------------------------------
using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

Instant monotonic_now();

// later - earlier, or none when later is earlier (the clock went backwards).
std::optional<Duration> elapsed_between(Instant earlier, Instant later);

// Sleeps the whole duration, resuming after interruptions.
void sleep_for(Duration duration);

// ---- threads -------------------------------------------------------------
// A joinable thread started with an explicit stack size; join() gives the body's value.
template <class T>
class JoinableThread;

// Starts a thread with the given name (may be empty) and stack size (0 = default).
// The error is the system's description of the refusal.
Status spawn_raw_thread(std::string_view name, std::size_t stack_size, std::function<void()> body,
                        bool detached, unsigned long* handle_out);
void join_raw_thread(unsigned long handle);

template <class T>
class JoinableThread {
 public:
  T join() {
    join_raw_thread(handle_);
    return std::move(**slot_);
  }

 private:
  template <class U, class F>
  friend Result<JoinableThread<U>> spawn_thread(std::string_view, std::size_t, F&&);
  unsigned long handle_ = 0;
  std::shared_ptr<std::optional<T>> slot_;
};

template <class T, class F>
Result<JoinableThread<T>> spawn_thread(std::string_view name, std::size_t stack_size, F&& body) {
  JoinableThread<T> thread;
  thread.slot_ = std::make_shared<std::optional<T>>();
  auto slot = thread.slot_;
  Status started = spawn_raw_thread(
      name, stack_size, [slot, fn = std::forward<F>(body)]() mutable { slot->emplace(fn()); },
      false, &thread.handle_);
  if (!started) return started.error();
  return thread;
}

// A short-lived detached worker with the default stack. A thread that cannot be started
// stops the program ("failed to spawn thread" and the system's error).
void spawn_detached(std::function<void()> body);

// ---- diagnostics ---------------------------------------------------------
// Writes text and a line feed to standard error in one write(2), so lines from
// different threads never interleave.
void eprint_line(std::string_view text);

// Writes the text to standard error and aborts at once: no clean-up, no exit handlers.
[[noreturn]] void fatal_stop(std::string_view text);

// ---- files and paths -----------------------------------------------------
// Whole file as text; an error when missing, unreadable or not valid UTF-8.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's whole content atomically: a temporary file in the same folder,
// flushed, then renamed over the old one. A crash leaves the old file or the new one.
// Success once the rename is done: nothing after it fails the save or throws. Then the
// temporaries that earlier saves of this file left behind are removed: regular files
// named as this function names them, of processes not running here, last modified over
// an hour ago. A folder that cannot be read for that is left as it is.
Status write_file(const std::filesystem::path& path, std::string_view content);

// Creates the directory and its missing parents (mode 0777 before the umask).
Status create_dir_all(const std::filesystem::path& path);

// write_file into the file's folder, made first with its missing parents (create_dir_all).
// A folder that cannot be made fails the save with its own error, not the missing file's.
Status write_file_making_folder(const std::filesystem::path& path, std::string_view content);

bool path_exists(const std::filesystem::path& path);  // stat(2), following links

// ---- processes -----------------------------------------------------------
struct Child {
  pid_t pid = -1;
};

// Starts program (absolute path, not searched) with exactly these arguments, through
// posix_spawn: no shell, standard streams and environment inherited; every signal at its
// default disposition, none blocked, and no other descriptor open.
Result<Child> spawn_process(const std::string& program, const std::vector<std::string>& args);

// Waits for the child to end; gives its raw wait status.
Result<int> wait_child(Child child);

}  // namespace quadrivia
