/*
 * Holds a list of script sources and mirrors it into one engine content manager created here. The
 * constructor installs the list, and replace edits the list and rebuilds the manager's whole set,
 * so the manager keeps the list's order.
 */
#include "platform/gtk/user_content.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace quadrivia {

namespace {

struct UserScriptDeleter {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptDeleter>;

}  // namespace

UserContent::UserContent(std::vector<std::string> scripts)
    : manager_(GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new())),
      scripts_(std::move(scripts)) {
  install();
}

void UserContent::replace(const std::string& current, const std::string& replacement) {
  // If nothing would change, return before the manager is cleared and refilled.
  if (std::find(scripts_.begin(), scripts_.end(), current) == scripts_.end()) return;
  std::replace(scripts_.begin(), scripts_.end(), current, replacement);
  // Cleared first, since install adds every script again and would otherwise duplicate them.
  webkit_user_content_manager_remove_all_scripts(manager_.get());
  install();
}

void UserContent::install() {
  for (const std::string& source : scripts_) {
    UserScriptPtr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager_.get(), script.get());
  }
}

}  // namespace quadrivia
