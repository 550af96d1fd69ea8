// C++ values handed to GLib as user data together with their destroy notify: from the
// hand-over on GLib owns the value and frees it exactly once, through destroy.
#pragma once

#include <glib.h>

#include <memory>
#include <utility>

namespace quadrivia {

template <class T>
struct GlibPayload {
  static gpointer hand_over(std::unique_ptr<T> value) { return value.release(); }
  static gpointer hand_over(T value) { return hand_over(std::make_unique<T>(std::move(value))); }
  static T& of(gpointer data) { return *static_cast<T*>(data); }
  // Matches GDestroyNotify.
  static void destroy(gpointer data) { std::unique_ptr<T> owned(static_cast<T*>(data)); }
};

}  // namespace quadrivia
