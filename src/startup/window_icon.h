// The 32 x 32 window icon, decoded from icons/32x32.png when the program is built.
#pragma once

#include "platform/menu.h"

namespace quadrivia {

// Straight-alpha RGBA rows from the top, pointing at fixed data of the program.
IconImage built_in_window_icon();

}  // namespace quadrivia
