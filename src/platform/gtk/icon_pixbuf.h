// The program's RGBA icons as GdkPixbufs.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/menu.h"

namespace quadrivia {

// A pixbuf over the icon's fixed pixels (not copied); empty for an empty image.
GObjectPtr<GdkPixbuf> pixbuf_from_icon(const IconImage& icon);

}  // namespace quadrivia
