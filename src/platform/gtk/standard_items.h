// What the standard menu items do on this system.
#pragma once

#include "platform/menu.h"

namespace quadrivia {

class GtkApp;
class GtkWindowHandle;

// Carries out a standard item chosen in the menu bar of `window`, the focused window.
void perform_standard_item(GtkApp& app, GtkWindowHandle& window, const StandardItem& item);

}  // namespace quadrivia
