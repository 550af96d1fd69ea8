// The page side hands a notification over as a query; what it sends is untrusted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/notification_text.h"

namespace quadrivia {

// Control characters become spaces, bidirectional controls go, white space is collapsed,
// and a text longer than max characters keeps max - 1 of them followed by "…".
std::string clean_notification_text(std::string_view text, std::size_t max);

// Reads "titolo" and "testo" from a form-encoded query; the last of each wins. An empty
// title becomes the product name; an empty body stays empty.
NotificationText decode_notification_request(std::string_view query);

}  // namespace quadrivia
