#include "platform/gtk/message_dialog.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/signal.h"

namespace quadrivia {

namespace {

// Response ids of the custom buttons: the position of the label, from 1.
constexpr gint FIRST_CUSTOM_RESPONSE = 1;

DialogAnswer answer_for(gint response, const std::vector<std::string>& labels) {
  if (response == GTK_RESPONSE_OK) return DialogAnswer{DialogAnswer::Kind::Ok, {}};
  const gint index = response - FIRST_CUSTOM_RESPONSE;
  if (index >= 0 && static_cast<std::size_t>(index) < labels.size()) {
    return DialogAnswer{DialogAnswer::Kind::Custom, labels[index]};
  }
  return DialogAnswer{DialogAnswer::Kind::Cancel, {}};
}

}  // namespace

void show_message_dialog(const MessageDialog& dialog, std::function<void(DialogAnswer)> on_answer) {
  std::vector<std::string> labels;
  if (dialog.custom_buttons) labels = {dialog.custom_buttons->first, dialog.custom_buttons->second};

  GtkWidget* widget = gtk_message_dialog_new(nullptr, GtkDialogFlags{}, GTK_MESSAGE_INFO,
                                             labels.empty() ? GTK_BUTTONS_OK : GTK_BUTTONS_NONE,
                                             "%s", dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // A plain button, so the label is shown as given (no mnemonic underscores).
    GtkWidget* button = gtk_button_new_with_label(labels[i].c_str());
    gtk_widget_set_can_default(button, TRUE);
    gtk_dialog_add_action_widget(GTK_DIALOG(widget), button,
                                 FIRST_CUSTOM_RESPONSE + static_cast<gint>(i));
    gtk_widget_show(button);
  }

  connect_signal<void, GtkDialog*, gint>(
      widget, "response",
      [labels = std::move(labels), on_answer = std::move(on_answer)](GtkDialog* self,
                                                                     gint response) {
        // Destroying the dialog ends its responses, so the answer is given once. The
        // handler's captures go with the dialog: take what is needed first.
        DialogAnswer answer = answer_for(response, labels);
        auto callback = on_answer;
        gtk_widget_destroy(GTK_WIDGET(self));
        if (callback) callback(std::move(answer));
      });
  gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace quadrivia
