/*
 * Asks the user whether notifications may be shown, with at most one dialog waiting at a time.
 * ask_permission_once claims the shared pending flag before permission_prompt shows a two-button
 * dialog. The answer callback stores Granted or Denied, clears the flag and, on consent, shows the
 * notification held back while the user chose.
 */
#include "bridge/permission_prompt.h"

#include <string>
#include <utility>

#include "bridge/notification_delivery.h"
#include "bridge/notification_permission.h"
#include "startup/product.h"

namespace quadrivia {

namespace {

// is_consent compares a Custom answer's label with this exact text, so the dialog's first button
// and the check must keep using the same constant.
constexpr std::string_view ALLOW_LABEL = "Permetti";
constexpr std::string_view NOT_NOW_LABEL = "Non ora";

MessageDialog permission_dialog() {
  const std::string product(PRODUCT_NAME);
  return MessageDialog{
      .title = "Notifiche di " + product,
      .text = product +
              " può avvisarti con le notifiche del sistema: un messaggio nuovo, una scadenza, "
              "un file scaricato. Le vedi anche quando la finestra è in secondo piano.",
      .custom_buttons = std::pair{std::string(ALLOW_LABEL), std::string(NOT_NOW_LABEL)},
  };
}

}  // namespace

std::atomic<bool>& prompt_pending() {
  static std::atomic<bool> pending{false};
  return pending;
}

bool is_consent(const DialogAnswer& answer) {
  switch (answer.kind) {
    case DialogAnswer::Kind::Yes:
    case DialogAnswer::Kind::Ok:
      return true;
    case DialogAnswer::Kind::Custom:
      return answer.label == ALLOW_LABEL;
    case DialogAnswer::Kind::No:
    case DialogAnswer::Kind::Cancel:
      break;
  }
  return false;
}

void ask_permission_once(const App& app, std::optional<NotificationText> held) {
  // exchange returns the previous value: true means a prompt is already waiting, so this call
  // returns and held is destroyed here.
  if (prompt_pending().exchange(true)) return;
  permission_prompt(app, std::move(held));
}

void permission_prompt(App app, std::optional<NotificationText> held) {
  AppHandle& handle = *app;
  handle.show_dialog(permission_dialog(),
                     [app = std::move(app), held = std::move(held)](DialogAnswer answer) mutable {
                       // Only the answer clears the pending flag; both branches store the
                       // permission first and then clear it, so a later request can open a new
                       // prompt.
                       if (is_consent(answer)) {
                         set_permission(app, NotificationPermission::Granted);
                         prompt_pending().exchange(false);
                         if (held)
                           show_notification(app, std::move(held->title), std::move(held->body));
                       } else {
                         set_permission(app, NotificationPermission::Denied);
                         prompt_pending().exchange(false);
                       }
                     });
}

}  // namespace quadrivia
