// Ownership of GLib and GObject values. A GObjectPtr holds one reference; the choice
// between taking over a reference (adopt) and adding one (ref) is made where the pointer
// comes from, never guessed. Plain GLib allocations live in unique_ptrs with their freers.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace quadrivia {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  GObjectPtr(std::nullptr_t) {}  // NOLINT: an empty pointer reads naturally as nullptr

  // Takes over a reference the caller owns (a "transfer full" result). A floating
  // reference is sunk, so widgets fresh from their constructor are owned too.
  static GObjectPtr adopt(T* object) {
    GObjectPtr p;
    p.object_ = object;
    if (object != nullptr && g_object_is_floating(object)) g_object_ref_sink(object);
    return p;
  }

  // Adds a reference of our own to an object someone else owns.
  static GObjectPtr ref(T* object) {
    GObjectPtr p;
    p.object_ = object;
    if (object != nullptr) g_object_ref_sink(object);
    return p;
  }

  GObjectPtr(const GObjectPtr& other) : GObjectPtr(ref(other.object_)) {}
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Hands the reference to a callee that takes ownership ("transfer full" argument).
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GBytesDeleter {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct GSourceDeleter {
  void operator()(GSource* s) const { g_source_unref(s); }
};
struct GVariantDeleter {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
// Frees the list's cells only, not what they point at.
struct GListDeleter {
  void operator()(GList* list) const { g_list_free(list); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;
using GSourcePtr = std::unique_ptr<GSource, GSourceDeleter>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;
using GListPtr = std::unique_ptr<GList, GListDeleter>;

// Out-parameter for GError**: `call(..., GErrorOut(error))` fills `error`.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& target) : target_(target) {}
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() { target_.reset(raw_); }
  operator GError**() { return &raw_; }  // NOLINT: used only as a call argument

 private:
  GErrorPtr& target_;
  GError* raw_ = nullptr;
};

}  // namespace quadrivia
