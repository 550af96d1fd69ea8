/*
 * Helpers that fill a WindowBuilder one field at a time, each moving its argument in and replacing
 * the earlier value. The exception is add_init_script, which appends, so scripts keep the order
 * they were added in.
 */
#include "platform/app.h"

#include <utility>

namespace quadrivia {

WindowBuilder new_window_builder(std::string label, StartAddress start) {
  WindowBuilder builder;
  builder.label = std::move(label);
  builder.start = std::move(start);
  return builder;
}

void set_window_title(WindowBuilder& builder, std::string title) { builder.title = std::move(title); }

void add_init_script(WindowBuilder& builder, std::string script) {
  builder.init_scripts.push_back(std::move(script));
}

void register_webview_hooks(WindowBuilder& builder, WebViewHooks hooks) {
  builder.hooks = std::move(hooks);
}

void use_opener_configuration(WindowBuilder& builder, OpenerConfiguration opener) {
  builder.opener = std::move(opener);
}

// Only sets the flag; nothing here clears it again.
void leave_drag_drop_to_page(WindowBuilder& builder) { builder.drag_drop_to_page = true; }

}  // namespace quadrivia
