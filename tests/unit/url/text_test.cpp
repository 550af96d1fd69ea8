// The text module: where a UTF-8 sequence ends when it is ill-formed, which code points are
// well-formed, and the White_Space property at its edges.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quadrivia {
namespace {

struct DecodeCase {
  const char* what;
  std::string_view bytes;
  std::u32string_view code_points;
  bool valid;
};

// Each ill-formed sequence gives one U+FFFD for the longest prefix that could still begin a valid
// sequence, and decoding restarts at the byte that broke it. Example: in E2 82 E2 82 AC, the first
// E2 82 becomes one replacement and the next three bytes decode normally. In the surrogate case,
// ED is followed by a byte outside its allowed range, so each of the three bytes is replaced on
// its own.
TEST(Text, IllFormedSequencesEndWhereTheByteCannotContinueThem) {
  const DecodeCase cases[] = {
      {"ASCII and two bytes", "A\xC3\xA9", U"A\u00E9", true},
      {"noncharacter U+FFFF", "\xEF\xBF\xBF", U"\uFFFF", true},
      {"noncharacter U+FDD0", "\xEF\xB7\x90", U"\uFDD0", true},
      {"last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
      {"just below the surrogates", "\xED\x9F\xBF", U"\uD7FF", true},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
      {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD", false},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"lead byte beyond F4", "\xF5\x80", U"\uFFFD\uFFFD", false},
      {"truncated at the end", "\xF0\x9F\x98", U"\uFFFD", false},
      {"truncated before ASCII",
       "\xF0\x9F\x98"
       "A",
       U"\uFFFDA", false},
      {"truncated before a sequence", "\xE2\x82\xE2\x82\xAC", U"\uFFFD\u20AC", false},
      {"lone continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD", false},
      {"lone lead at the end", "a\xC2", U"a\uFFFD", false},
  };
  // The three functions must agree: lossy_utf8 must equal re-encoding whatever decode_utf8
  // returns.
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << c.what;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
    EXPECT_EQ(lossy_utf8(c.bytes), encode_utf8(c.code_points)) << c.what;
  }
}

TEST(Text, CodePointsThatUtf8CannotHoldAreEncodedAsReplacement) {
  EXPECT_EQ(encode_utf8(U"\U0010FFFF"), "\xF4\x8F\xBF\xBF");
  // Surrogates and values above U+10FFFF have no UTF-8 form, so each becomes the three-byte
  // encoding of U+FFFD.
  const char32_t unencodable[] = {0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF};
  for (char32_t c : unencodable) {
    EXPECT_EQ(encode_utf8(std::u32string(1, c)), "\xEF\xBF\xBD")
        << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(Text, WhiteSpaceIsTheUnicodeProperty) {
  // Both ends of several White_Space ranges appear, such as 0x09 with 0x0D and 0x2000 with 0x200A.
  const char32_t white[] = {0x09,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                            0x2000, 0x200A, 0x2028, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  // Look like space or once were, but lack the property.
  const char32_t not_white[] = {0x08, 0x1C, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x110020};
  for (char32_t c : not_white) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace quadrivia
