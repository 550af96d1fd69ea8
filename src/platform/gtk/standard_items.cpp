#include "platform/gtk/standard_items.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/icon_pixbuf.h"
#include "platform/gtk/signal.h"

namespace quadrivia {

namespace {

constexpr char ABOUT_CLOSE_LABEL[] = "_Chiudi";

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & state) != 0;
}

void edit(GtkWindowHandle& window, const char* command) {
  webkit_web_view_execute_editing_command(window.web_view(), command);
}

// The application's About panel while it is open; there is never more than one.
GtkWindow* open_about_panel() {
  // The list holds no references of its own: the windows stay alive meanwhile.
  const GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* each = toplevels.get(); each != nullptr; each = each->next) {
    if (GTK_IS_ABOUT_DIALOG(each->data)) return GTK_WINDOW(each->data);
  }
  return nullptr;
}

// The About panel shows exactly the four fields of the About information, under the
// item's own label; its texts are Italian whatever the system's language.
void show_about(GtkWindow* parent, const std::string& title, const AboutInfo& about) {
  if (GtkWindow* open = open_about_panel()) return gtk_window_present(open);
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* panel = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(panel, about.name.c_str());
  gtk_about_dialog_set_version(panel, about.version.c_str());
  gtk_about_dialog_set_comments(panel, about.comment.c_str());
  if (about.icon) {
    GObjectPtr<GdkPixbuf> logo = pixbuf_from_icon(*about.icon);
    if (logo) gtk_about_dialog_set_logo(panel, logo.get());
  }
  // After the name and version, which make GTK write its own title.
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (GtkWidget* close =
          gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
      GTK_IS_BUTTON(close)) {
    gtk_button_set_label(GTK_BUTTON(close), ABOUT_CLOSE_LABEL);
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  connect_signal<void, GtkDialog*, gint>(
      dialog, "response", [](GtkDialog* self, gint) { gtk_widget_destroy(GTK_WIDGET(self)); });
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void perform_standard_item(GtkApp& app, GtkWindowHandle& window, const StandardItem& item) {
  GtkWindow* gtk_window = window.gtk_window();
  switch (item.kind) {
    case StandardMenuItem::Undo:
      return edit(window, WEBKIT_EDITING_COMMAND_UNDO);
    case StandardMenuItem::Redo:
      return edit(window, WEBKIT_EDITING_COMMAND_REDO);
    case StandardMenuItem::Cut:
      return edit(window, WEBKIT_EDITING_COMMAND_CUT);
    case StandardMenuItem::Copy:
      return edit(window, WEBKIT_EDITING_COMMAND_COPY);
    case StandardMenuItem::Paste:
      return edit(window, WEBKIT_EDITING_COMMAND_PASTE);
    case StandardMenuItem::SelectAll:
      return edit(window, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case StandardMenuItem::Fullscreen:
      if (has_state(gtk_window, GDK_WINDOW_STATE_FULLSCREEN)) {
        gtk_window_unfullscreen(gtk_window);
      } else {
        gtk_window_fullscreen(gtk_window);
      }
      return;
    case StandardMenuItem::Minimize:
      return gtk_window_iconify(gtk_window);
    case StandardMenuItem::Maximize:
      if (has_state(gtk_window, GDK_WINDOW_STATE_MAXIMIZED)) {
        gtk_window_unmaximize(gtk_window);
      } else {
        gtk_window_maximize(gtk_window);
      }
      return;
    case StandardMenuItem::CloseWindow:
      // A real close request, so the window-event hook hears of it as of the close button.
      return gtk_window_close(gtk_window);
    case StandardMenuItem::BringAllToFront:
    case StandardMenuItem::ShowAll:
      for (const auto& each : app.windows()) gtk_window_present(each->gtk_window());
      return;
    case StandardMenuItem::Hide:
      for (const auto& each : app.windows()) gtk_window_iconify(each->gtk_window());
      return;
    case StandardMenuItem::About:
      return show_about(gtk_window, item.label, item.about.value_or(AboutInfo{}));
    case StandardMenuItem::Quit:
      app.terminate();
    case StandardMenuItem::HideOthers:
    case StandardMenuItem::Services:
    case StandardMenuItem::Separator:
      return;
  }
}

}  // namespace quadrivia
