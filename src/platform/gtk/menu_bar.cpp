/*
 * Builds one window's GtkMenuBar from the MenuBar value. Each submenu becomes a titled item
 * holding a GtkMenu that shares the caller's accel group, and render_entry turns each of its
 * entries into a labelled item or a separator. Every item's activate handler holds the same
 * MenuChoices through a shared_ptr, so the callbacks stay alive as long as any item in the bar
 * does.
 */
#include "platform/gtk/menu_bar.h"

#include <memory>
#include <utility>
#include <variant>

#include "platform/gtk/signal.h"

namespace quadrivia {

namespace {

// The key of "CmdOrCtrl+X" with the primary accelerator modifier (Ctrl here).
void add_shortcut(GtkWidget* item, GtkAccelGroup* accel_group, const Accelerator& accelerator) {
  // Only accelerator.key is read, and it must be exactly one valid UTF-8 character; any other key
  // leaves the item without a shortcut.
  const std::string& key = accelerator.key;
  if (key.empty() || !g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr)) return;
  if (g_utf8_strlen(key.data(), static_cast<gssize>(key.size())) != 1) return;
  // The key is lowered, so "X" binds Ctrl+x and the shortcut does not also need Shift.
  const guint keyval = gdk_keyval_to_lower(gdk_unicode_to_keyval(g_utf8_get_char(key.data())));
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  // The keymap supplies the primary accelerator modifier instead of a hard-coded Control mask.
  const GdkModifierType primary =
      gdk_keymap_get_modifier_mask(keymap, GDK_MODIFIER_INTENT_PRIMARY_ACCELERATOR);
  gtk_widget_add_accelerator(item, "activate", accel_group, keyval, primary, GTK_ACCEL_VISIBLE);
}

// Standard items without any equivalent on this system are shown but cannot be chosen.
bool has_action_here(StandardMenuItem kind) {
  // Every other kind, Separator included, counts as available.
  return kind != StandardMenuItem::HideOthers && kind != StandardMenuItem::Services;
}

GtkWidget* render_entry(const MenuEntry& entry, GtkAccelGroup* accel_group,
                        const std::shared_ptr<MenuChoices>& choices) {
  if (const auto* item = std::get_if<MenuItem>(&entry)) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item->label.c_str());
    gtk_widget_set_sensitive(widget, item->enabled);
    if (item->accelerator) add_shortcut(widget, accel_group, *item->accelerator);
    // The id is copied into the handler, and an empty item callback makes activation do nothing.
    connect_signal<void, GtkMenuItem*>(widget, "activate", [choices, id = item->id](GtkMenuItem*) {
      if (choices->item) choices->item(id);
    });
    return widget;
  }
  const auto& standard = std::get<StandardItem>(entry);
  // A separator gets no label, no sensitivity setting and no handler.
  if (standard.kind == StandardMenuItem::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(standard.label.c_str());
  gtk_widget_set_sensitive(widget, has_action_here(standard.kind));
  // The whole StandardItem is copied so the handler does not refer to the MenuBar value after
  // rendering.
  connect_signal<void, GtkMenuItem*>(widget, "activate", [choices, standard](GtkMenuItem*) {
    if (choices->standard) choices->standard(standard);
  });
  return widget;
}

}  // namespace

GtkWidget* render_menu_bar(const MenuBar& bar, GtkAccelGroup* accel_group, MenuChoices choices) {
  // A single shared copy serves all the handlers, so every item sees the same callbacks.
  auto shared_choices = std::make_shared<MenuChoices>(std::move(choices));
  GtkWidget* menu_bar = gtk_menu_bar_new();
  for (const Submenu& submenu : bar.submenus) {
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.label.c_str());
    gtk_widget_set_sensitive(title, submenu.enabled);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accel_group);
    for (const MenuEntry& entry : submenu.entries) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), render_entry(entry, accel_group, shared_choices));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar), title);
  }
  return menu_bar;
}

}  // namespace quadrivia
