#include "bridge/scripts/page_scripts.h"

#include <string>

#include "bridge/bridge_paths.h"

namespace quadrivia {
namespace embedded {
extern const std::string_view connection_overlay_js;
extern const std::string_view notification_polyfill_js;
extern const std::string_view print_override_js;
}  // namespace embedded

namespace {

// Replaces every occurrence of placeholder in text. The search resumes after each inserted
// value, so a value is never searched again within the same step, even when it contains the
// placeholder itself.
void fill(std::string& text, std::string_view placeholder, std::string_view value) {
  std::string::size_type at = 0;
  while ((at = text.find(placeholder, at)) != std::string::npos) {
    text.replace(at, placeholder.size(), value);
    at += value.size();
  }
}

}  // namespace

std::string connection_overlay_script(std::string_view origin) {
  std::string text(embedded::connection_overlay_js);
  fill(text, "__ORIGINE__", origin);
  return text;
}

// One placeholder after the other, each on the result of the step before.
std::string notification_polyfill_script(std::string_view origin,
                                         std::string_view permission_word) {
  std::string text(embedded::notification_polyfill_js);
  fill(text, "__ORIGINE__", origin);
  fill(text, "__PERMESSO__", permission_word);
  fill(text, "__PERCORSO_NOTIFICA__", NOTIFY_PATH);
  fill(text, "__PERCORSO_PERMESSO__", PERMISSION_PATH);
  fill(text, "__MAX_TITOLO__", std::to_string(MAX_TITLE_CHARS));
  fill(text, "__MAX_TESTO__", std::to_string(MAX_BODY_CHARS));
  return text;
}

std::string print_override_script(std::string_view origin) {
  std::string text(embedded::print_override_js);
  fill(text, "__ORIGINE__", origin);
  fill(text, "__PERCORSO_STAMPA__", PRINT_PATH);
  return text;
}

}  // namespace quadrivia
