// Turns the application's menu bar, a value, into the GtkMenuBar of one window.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/menu.h"

namespace quadrivia {

// Where the window's menu bar sends what the user chooses.
struct MenuChoices {
  std::function<void(const std::string& id)> item;
  std::function<void(const StandardItem& item)> standard;
};

// A new (floating) GtkMenuBar; shortcuts are added to accel_group, which the caller
// attaches to the window.
GtkWidget* render_menu_bar(const MenuBar& bar, GtkAccelGroup* accel_group, MenuChoices choices);

}  // namespace quadrivia
