/*
 * Wraps the embedded 32 × 32 RGBA bytes as an icon that points at them; the data must hold 4096
 * bytes.
 */
#include "startup/window_icon.h"

#include <string_view>

namespace quadrivia::embedded {
extern const std::string_view window_icon_rgba;  // 32 * 32 * 4 bytes
}  // namespace quadrivia::embedded

namespace quadrivia {

IconImage built_in_window_icon() {
  return IconImage{
      .width = 32,
      .height = 32,
      .rgba = reinterpret_cast<const unsigned char*>(embedded::window_icon_rgba.data())};
}

}  // namespace quadrivia
