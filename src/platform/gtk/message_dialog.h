// Information dialogs attached to no window.
#pragma once

#include <functional>

#include "platform/app.h"

namespace quadrivia {

// Shows the dialog and returns at once; on_answer runs on the GTK thread when the user
// answers. GTK thread only.
void show_message_dialog(const MessageDialog& dialog, std::function<void(DialogAnswer)> on_answer);

}  // namespace quadrivia
