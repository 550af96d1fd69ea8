// A notification's title and body on their way to the system, possibly waiting for the
// user's answer to the permission prompt.
#pragma once

#include <string>

namespace quadrivia {

struct NotificationText {
  std::string title;
  std::string body;
};

}  // namespace quadrivia
