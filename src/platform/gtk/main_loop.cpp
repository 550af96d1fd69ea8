#include "platform/gtk/main_loop.h"

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gtk/glib_payload.h"
#include "platform/gtk/gobject_ptr.h"

namespace quadrivia {

namespace {

std::atomic<std::thread::id> gtk_thread{};

// The queued tasks, so that the loop's end can drop those that never ran. One lock for
// the end mark and the queue: no task is queued after the end has emptied it.
struct TaskQueue {
  std::mutex mutex;
  bool ended = false;
  std::vector<GSourcePtr> pending;
};

// The process ends through _Exit, so no static destructor runs while workers still post.
TaskQueue& task_queue() {
  static TaskQueue queue;
  return queue;
}

struct QueuedTask {
  std::function<void()> task;
  GSource* source = nullptr;  // compared only
};

gboolean run_task(gpointer data) {
  QueuedTask& queued = GlibPayload<QueuedTask>::of(data);
  {
    TaskQueue& queue = task_queue();
    std::lock_guard lock(queue.mutex);
    std::erase_if(queue.pending, [&](const GSourcePtr& s) { return s.get() == queued.source; });
  }
  queued.task();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool is_process_main_thread() { return ::gettid() == ::getpid(); }

void set_gtk_thread() { gtk_thread.store(std::this_thread::get_id()); }

bool on_gtk_thread() { return gtk_thread.load() == std::this_thread::get_id(); }

void mark_loop_ended() {
  std::vector<GSourcePtr> dropped;
  {
    TaskQueue& queue = task_queue();
    std::lock_guard lock(queue.mutex);
    queue.ended = true;
    dropped.swap(queue.pending);
  }
  // Destroying a source frees its task here, on the GTK thread, without running it.
  for (const GSourcePtr& source : dropped) g_source_destroy(source.get());
}

bool loop_ended() {
  TaskQueue& queue = task_queue();
  std::lock_guard lock(queue.mutex);
  return queue.ended;
}

Status run_on_gtk_thread(std::function<void()> task) {
  if (on_gtk_thread()) {
    task();
    return ok_status();
  }
  TaskQueue& queue = task_queue();
  std::unique_lock lock(queue.mutex);
  if (queue.ended) {
    lock.unlock();
    return Error{"the event loop has ended"};
  }
  // An idle source rather than g_main_context_invoke: invoke would run the task on this
  // very thread whenever the main context happens to be free (before the loop turns).
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source.get(), run_task,
      GlibPayload<QueuedTask>::hand_over(QueuedTask{std::move(task), source.get()}),
      GlibPayload<QueuedTask>::destroy);
  g_source_attach(source.get(), nullptr);
  queue.pending.push_back(std::move(source));
  return ok_status();
}

}  // namespace quadrivia
