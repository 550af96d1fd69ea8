// Text as Unicode code points: the limits and cleaning rules for what pages send count
// characters, not bytes, so a character outside the Basic Multilingual Plane counts once.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace quadrivia {

std::u32string_view trim_white_space(std::u32string_view text);

// The bidirectional embedding, override and isolate controls (U+202A-U+202E, U+2066-U+2069),
// which can make a text read differently from what it holds.
inline bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// C0 controls and DEL with the C1 controls.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace quadrivia
