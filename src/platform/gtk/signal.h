// C++ closures as GObject signal handlers and main-loop callbacks. Every closure is
// owned by GLib through a destroy notify, so it goes when its handler or source goes:
// a handler connected on an object is dropped with that object.
#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/gtk/glib_payload.h"

namespace quadrivia {

// Connects fn to the signal. Args are the signal's C parameters, the instance first and
// without the trailing user-data pointer; R is its return type. Both are written out at
// the call, as the C signature cannot be deduced from a lambda.
template <class R, class... Args>
gulong connect_signal(gpointer instance, const char* signal,
                      std::type_identity_t<std::function<R(Args...)>> fn) {
  using Fn = std::function<R(Args...)>;
  R (*trampoline)
  (Args..., gpointer) =
      [](Args... args, gpointer data) -> R { return GlibPayload<Fn>::of(data)(args...); };
  return g_signal_connect_data(
      instance, signal, reinterpret_cast<GCallback>(trampoline),
      GlibPayload<Fn>::hand_over(std::move(fn)),
      [](gpointer data, GClosure*) { GlibPayload<Fn>::destroy(data); }, GConnectFlags{});
}

// A callback for one GAsyncReadyCallback: GIO calls it exactly once, after which the
// closure is freed.
using AsyncDone = std::function<void(GObject* source, GAsyncResult* result)>;

inline gpointer async_closure(AsyncDone fn) {
  return GlibPayload<AsyncDone>::hand_over(std::move(fn));
}

inline void async_trampoline(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AsyncDone> fn(&GlibPayload<AsyncDone>::of(data));
  (*fn)(source, result);
}

}  // namespace quadrivia
