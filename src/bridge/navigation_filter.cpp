#include "bridge/navigation_filter.h"

#include <optional>

#include "bridge/bridge_paths.h"
#include "bridge/notification_delivery.h"
#include "bridge/notification_permission.h"
#include "bridge/notification_request.h"
#include "bridge/permission_prompt.h"
#include "bridge/print_request.h"
#include "bridge/system_browser.h"
#include "bridge/url_class.h"
#include "platform/os.h"

namespace quadrivia {

namespace {

// Only the suite's own pages may talk to the shell, and only over http or https.
bool may_be_bridge_request(const Url& address, const Url& base_url) {
  const std::string& scheme = address.scheme();
  return (scheme == "https" || scheme == "http") && url_origin(address) == url_origin(base_url);
}

// The page learns the answer from the announcement, now or once the user has answered.
void answer_permission_request(const App& app) {
  const NotificationPermission p = current_permission(app);
  if (p == NotificationPermission::Default) {
    ask_permission_once(app, std::nullopt);
  } else {
    set_permission(app, p);
  }
}

}  // namespace

bool handle_navigation(const App& app, const Url& base_url, const std::string& label,
                       const Url& address) {
  if (may_be_bridge_request(address, base_url)) {
    const std::string path = url_path(address);
    if (path == PRINT_PATH) {
      request_print(app, label);
      return false;
    }
    if (path == NOTIFY_PATH) {
      NotificationText text = decode_notification_request(url_query(address).value_or(""));
      dispatch_notification(app, std::move(text.title), std::move(text.body));
      return false;
    }
    if (path == PERMISSION_PATH) {
      answer_permission_request(app);
      return false;
    }
  }

  switch (classify_url(address, base_url)) {
    case UrlClass::SameOrigin:
    case UrlClass::LocalPage:
    case UrlClass::BlankFrame:
      return true;
    case UrlClass::External:
      open_in_system_browser(address.text());
      return false;
    case UrlClass::Refused:
      break;
  }
  // The scheme alone: the address may carry what the page should not have sent anywhere.
  eprint_line("[guscio] navigazione bloccata: " + address.scheme());
  return false;
}

}  // namespace quadrivia
