// The one native dialog that asks the user whether notifications may be shown.
#pragma once

#include <atomic>
#include <optional>

#include "bridge/notification_text.h"
#include "platform/app.h"

namespace quadrivia {

// Set while a prompt waits for its answer; at most one prompt runs at a time.
std::atomic<bool>& prompt_pending();

// Starts the prompt unless one is open; then held is dropped, and the request is answered
// by the announcement that ends the open prompt. Returns at once.
void ask_permission_once(const App& app, std::optional<NotificationText> held);

// Shows the dialog. The answer arrives later on the main thread: consent stores and
// announces Granted and then shows held; anything else stores and announces Denied and
// drops held.
void permission_prompt(App app, std::optional<NotificationText> held);

// Whether a dialog answer counts as consent: "Permetti", Yes or Ok.
bool is_consent(const DialogAnswer& answer);

}  // namespace quadrivia
