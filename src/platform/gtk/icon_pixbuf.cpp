#include "platform/gtk/icon_pixbuf.h"

#include <limits>

namespace quadrivia {

GObjectPtr<GdkPixbuf> pixbuf_from_icon(const IconImage& icon) {
  constexpr std::uint32_t max_side = std::numeric_limits<int>::max() / 4;
  if (icon.rgba == nullptr || icon.width == 0 || icon.height == 0 || icon.width > max_side ||
      icon.height > max_side) {
    return nullptr;
  }
  const int width = static_cast<int>(icon.width);
  const int height = static_cast<int>(icon.height);
  // The pixels are fixed data of the program, so no destroy function is needed.
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, nullptr, nullptr));
}

}  // namespace quadrivia
