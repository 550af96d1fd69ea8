/*
 * Turns the query a page sends into a notification title and body, each cleaned and cut to its
 * limit, counted in code points.
 */
#include "bridge/notification_request.h"

#include <utility>

#include "bridge/bridge_paths.h"
#include "bridge/code_points.h"
#include "platform/url.h"
#include "startup/product.h"

namespace quadrivia {

std::string clean_notification_text(std::string_view text, std::size_t max) {
  std::u32string kept;
  for (char32_t c : decode_utf8(text)) {
    if (is_control(c)) {
      kept.push_back(U' ');
    } else if (!is_bidi_control(c)) {
      kept.push_back(c);
    }
  }

  std::u32string collapsed;
  bool in_word = false;
  for (char32_t c : kept) {
    if (is_white_space(c)) {
      in_word = false;
      continue;
    }
    // A space is written only before a word that follows another, so leading, trailing and
    // repeated white space vanish: "  a\t\nb " gives "a b".
    if (!in_word && !collapsed.empty()) collapsed.push_back(U' ');
    in_word = true;
    collapsed.push_back(c);
  }

  if (collapsed.size() > max) {
    if (max == 0) return {};
    // With max 120, a 130-character text keeps 119 characters plus the ellipsis, 120 in all.
    collapsed.resize(max - 1);
    collapsed.push_back(U'\u2026');
  }
  return encode_utf8(collapsed);
}

NotificationText decode_notification_request(std::string_view query) {
  NotificationText text;
  for (auto& [name, value] : parse_query_pairs(query)) {
    if (name == "titolo") {
      text.title = clean_notification_text(value, MAX_TITLE_CHARS);
    } else if (name == "testo") {
      text.body = clean_notification_text(value, MAX_BODY_CHARS);
    }
  }
  if (text.title.empty()) text.title = std::string(PRODUCT_NAME);
  return text;
}

}  // namespace quadrivia
