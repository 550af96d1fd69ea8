// The GTK main thread and the way other threads reach it. GTK and WebKit may be used
// only on the thread that initialised them; every other thread sends its work there.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/result.h"

namespace quadrivia {

// True on the process's initial thread, the only one GTK may be initialised on.
bool is_process_main_thread();

// Records the calling thread as the GTK thread; build_app calls it once.
void set_gtk_thread();
bool on_gtk_thread();

// After the loop has ended nothing posted would run any more: posting then fails, and the
// tasks still queued are dropped (their captures released, so a query waiting on one is
// answered with an error). GTK thread only.
void mark_loop_ended();
bool loop_ended();

// Runs the task on the GTK thread: at once when called there, otherwise queued on the
// default main context. Fails only when the loop has ended.
Status run_on_gtk_thread(std::function<void()> task);

// A value that may be dropped only on the GTK thread. Dropped anywhere else (a task that
// could not be posted any more), it is left to the process's end instead.
template <class T>
class GtkThreadValue {
 public:
  explicit GtkThreadValue(T value) : value_(std::make_unique<T>(std::move(value))) {}
  GtkThreadValue(const GtkThreadValue&) = delete;
  GtkThreadValue& operator=(const GtkThreadValue&) = delete;
  ~GtkThreadValue() {
    if (!on_gtk_thread()) (void)value_.release();
  }

 private:
  std::unique_ptr<T> value_;
};

// Drops the value on the GTK thread, where GTK and WebKit objects must be released.
// Once the loop has ended nothing runs there any more: the value is left to the process's
// end rather than released on the wrong thread.
template <class T>
void release_on_gtk_thread(T value) {
  if (on_gtk_thread()) return;
  auto held = std::make_shared<GtkThreadValue<T>>(std::move(value));
  (void)run_on_gtk_thread([held = std::move(held)] {});
}

// Runs the query on the GTK thread and gives its answer. From another thread the caller
// waits; on the GTK thread it runs at once, so a handler never waits for itself.
template <class T>
Result<T> query_on_gtk_thread(std::function<Result<T>()> query) {
  if (on_gtk_thread()) return query();

  struct Slot {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Result<T>> answer;
    void give(Result<T> value) {
      std::lock_guard lock(mutex);
      if (!answer) answer.emplace(std::move(value));
      answered.notify_all();
    }
  };
  // Answers with an error if the task is dropped without running, so no caller waits
  // for an answer that cannot come.
  struct DropGuard {
    explicit DropGuard(std::shared_ptr<Slot> answer_slot) : slot(std::move(answer_slot)) {}
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;
    ~DropGuard() { slot->give(Error{"the event loop ended before answering"}); }
    std::shared_ptr<Slot> slot;
  };

  auto slot = std::make_shared<Slot>();
  auto guard = std::make_shared<DropGuard>(slot);
  Status posted =
      run_on_gtk_thread([guard, query = std::move(query)] { guard->slot->give(query()); });
  if (!posted) return posted.error();
  guard.reset();

  std::unique_lock lock(slot->mutex);
  slot->answered.wait(lock, [&] { return slot->answer.has_value(); });
  return std::move(*slot->answer);
}

}  // namespace quadrivia
