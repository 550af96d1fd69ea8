#include "platform/gtk/main_loop.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/gtk/gobject_ptr.h"

namespace quadrivia {

namespace {

std::atomic<std::thread::id> gtk_thread{};
std::atomic<bool> ended{false};

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool is_process_main_thread() { return ::gettid() == ::getpid(); }

void set_gtk_thread() { gtk_thread.store(std::this_thread::get_id()); }

bool on_gtk_thread() { return gtk_thread.load() == std::this_thread::get_id(); }

void mark_loop_ended() { ended.store(true); }

bool loop_ended() { return ended.load(); }

Status run_on_gtk_thread(std::function<void()> task) {
  if (on_gtk_thread()) {
    task();
    return ok_status();
  }
  if (loop_ended()) return Error{"the event loop has ended"};
  // An idle source rather than g_main_context_invoke: invoke would run the task on this
  // very thread whenever the main context happens to be free (before the loop turns).
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_task, new Task(std::move(task)),
                        [](gpointer data) { delete static_cast<Task*>(data); });
  g_source_attach(source.get(), nullptr);
  return ok_status();
}

}  // namespace quadrivia
