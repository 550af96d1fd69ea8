// A page asks for a notification with a query of its choosing. The texts that reach the
// system are UTF-8, within their limits in characters, free of control and direction
// characters, with white space collapsed, and made only of what the page sent.
#include <cstddef>
#include <string>

#include "bridge/bridge_paths.h"
#include "bridge/code_points.h"
#include "bridge/notification_request.h"
#include "fuzz_support.h"
#include "platform/url.h"

namespace quadrivia {
namespace {

// The characters that carry meaning: no white space, control or direction characters.
std::u32string visible(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text) {
    if (!is_white_space(c) && !is_control(c) && !is_bidi_control(c)) out.push_back(c);
  }
  return out;
}

void check_clean(std::string_view source, const std::string& cleaned, std::size_t max) {
  const std::string shown = fuzz::quoted(source);
  const std::u32string text = decode_utf8(cleaned);
  FUZZ_CHECK(encode_utf8(text) == cleaned, shown);
  FUZZ_CHECK(text.size() <= max, shown);
  char32_t previous = U' ';
  for (char32_t c : text) {
    FUZZ_CHECK(!is_control(c) && !is_bidi_control(c), shown);
    FUZZ_CHECK(!is_white_space(c) || c == U' ', shown);  // one plain space between words
    FUZZ_CHECK(!(c == U' ' && previous == U' '), shown);
    previous = c;
  }
  FUZZ_CHECK(text.empty() || text.back() != U' ', shown);

  // Nothing invented: the visible characters are those of the source, in order, except a
  // final "…" where the text was cut.
  const std::u32string from_source = visible(decode_utf8(source));
  std::u32string kept = visible(text);
  if (kept.size() > from_source.size() || kept != from_source.substr(0, kept.size())) {
    FUZZ_CHECK(!kept.empty() && kept.back() == U'\u2026', shown);
    kept.pop_back();
    FUZZ_CHECK(kept == from_source.substr(0, kept.size()), shown);
  }
  // A text is cut only when it is longer than the limit.
  if (from_source.size() + (from_source.empty() ? 0 : from_source.size() - 1) <= max) {
    FUZZ_CHECK(visible(text) == from_source, shown);
  }
  FUZZ_CHECK(clean_notification_text(cleaned, max) == cleaned, shown);
}

}  // namespace
}  // namespace quadrivia

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  const std::string_view input = fuzz::as_text(data, size);

  // The whole input as the query of a request.
  const NotificationText text = decode_notification_request(input);
  FUZZ_CHECK(!text.title.empty(), std::string(input));
  for (const auto& [name, value] : parse_query_pairs(input)) {
    if (name == "titolo") check_clean(value, clean_notification_text(value, MAX_TITLE_CHARS),
                                      MAX_TITLE_CHARS);
  }
  check_clean(std::string_view(text.title), text.title, MAX_TITLE_CHARS);
  check_clean(std::string_view(text.body), text.body, MAX_BODY_CHARS);

  // The cleaning alone, with a limit from the first byte.
  if (size > 0) {
    const std::size_t max = data[0] % 64;
    const std::string_view rest = input.substr(1);
    check_clean(rest, clean_notification_text(rest, max), max);
  }
  return 0;
}
