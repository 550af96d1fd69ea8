#include "bridge/notification_request.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/code_points.h"

namespace quadrivia {
namespace {

// Joins piece to itself times times; zero times gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Counts code points, not bytes, by decoding the text as UTF-8.
std::size_t code_points(std::string_view text) { return decode_utf8(text).size(); }

struct CleanCase {
  std::string input;
  std::size_t max;
  std::string expected;
};

TEST(CleanNotificationText, ControlBidiAndWhiteSpace) {
  // Controls, DEL and C1 become spaces, while bidi overrides, embeddings and isolates vanish with
  // no space. Runs of white space, including U+0085, U+1680, U+2028 and U+3000, collapse to one
  // space and are trimmed at both ends. The zero-width space and the directional marks are kept.
  const CleanCase cases[] = {
      {"", 120, ""},
      {"Ciao", 120, "Ciao"},
      {"  \t Riunione \n\r alle   10 \u00A0", 120, "Riunione alle 10"},
      {"a\u0007b", 120, "a b"},                     // a bell becomes a space
      {"a\u202Eb", 120, "ab"},                      // an override disappears and joins
      {"a\u2066b\u2069c\u202Ad", 120, "abcd"},      // isolates and embeddings too
      {"a\u200Bb", 120, "a\u200Bb"},                // zero-width space is not white space
      {"a\u200Eb\u200Fc", 120, "a\u200Eb\u200Fc"},  // the marks stay
      {"a\u0085b\u1680c\u2028d\u3000e", 120, "a b c d e"},
      {"a\u007Fb\u009Fc", 120, "a b c"},  // DEL and C1 controls
      {std::string("a\0b", 3), 120, "a b"},
      {"\u0001\u0002\t\n", 120, ""},
      {"\u202E\u202E", 120, ""},
      {"a \u202E b", 120, "a b"},
      {"\xF0\x9F\x98\x80 ok", 120, "\xF0\x9F\x98\x80 ok"},
  };
  for (const CleanCase& c : cases) {
    EXPECT_EQ(clean_notification_text(c.input, c.max), c.expected) << c.input;
  }
}

TEST(CleanNotificationText, LimitsCountCodePoints) {
  const std::string title120 = repeat("\xC3\xA8", 120);  // "è", two bytes each
  EXPECT_EQ(clean_notification_text(title120, 120), title120);

  // Over the limit, 119 code points are kept and U+2026 is added as the 120th.
  const std::string cut = clean_notification_text(repeat("\xC3\xA8", 121), 120);
  EXPECT_EQ(cut, repeat("\xC3\xA8", 119) + "\u2026");
  EXPECT_EQ(code_points(cut), 120u);

  // A four-byte character counts as one code point, so 300 of them fit a limit of 300.
  const std::string astral = repeat("\xF0\x9F\x98\x80", 300);  // outside the BMP: one each
  EXPECT_EQ(clean_notification_text(astral, 300), astral);
  const std::string astral_cut = clean_notification_text(astral + "x", 300);
  EXPECT_EQ(astral_cut, repeat("\xF0\x9F\x98\x80", 299) + "\u2026");

  // The limit applies after collapsing: blanks around words do not count.
  EXPECT_EQ(clean_notification_text("   " + repeat("a", 120) + "   ", 120), repeat("a", 120));
  // The trailing space is trimmed, leaving 299 code points, which is under the limit, so nothing
  // is cut.
  EXPECT_EQ(clean_notification_text(repeat("a ", 150), 300), repeat("a ", 149) + "a");
}

TEST(CleanNotificationText, InvalidUtf8BecomesReplacementCharacters) {
  // 0xFF and the lone lead byte 0xC3 at the end are each replaced by U+FFFD.
  EXPECT_EQ(clean_notification_text("a\xFF"
                                    "b\xC3",
                                    120),
            "a\uFFFDb\uFFFD");
}

struct DecodeCase {
  const char* query;
  const char* title;
  const char* body;
};

TEST(DecodeNotificationRequest, QueryDecoding) {
  // A key is compared after decoding and is case-sensitive. A value splits only at the first '=',
  // and a key with no '=' is ignored. The last occurrence wins even when it is empty. A title that
  // is empty or cleaned to nothing falls back to the product name, and the encoded override is
  // removed.
  const DecodeCase cases[] = {
      {"titolo=Ciao&testo=Mondo&_=1712345678901", "Ciao", "Mondo"},
      {"titolo=a+b%20c&testo=1%2B1%3D2", "a b c", "1+1=2"},
      {"titolo=%E2%82%AC%20caff%C3%A8", "\u20AC caff\u00E8", ""},
      {"titolo=100%&testo=%zz%4", "100%", "%zz%4"},  // bad escapes stay
      {"titolo=%FF%FE", "\uFFFD\uFFFD", ""},         // invalid UTF-8
      {"titolo=a%00b", "a b", ""},                   // a NUL is a control
      {"%74itolo=Escaped", "Escaped", ""},           // keys compare decoded
      {"Titolo=Capital", "Quadrivia Suite", ""},
      {"", "Quadrivia Suite", ""},
      {"testo=solo", "Quadrivia Suite", "solo"},
      {"titolo=", "Quadrivia Suite", ""},
      {"titolo=%07%09%20%0A", "Quadrivia Suite", ""},
      {"titolo=Primo&titolo=Secondo", "Secondo", ""},
      {"titolo=Primo&titolo=", "Quadrivia Suite", ""},  // the empty second wins
      {"testo=uno&testo=due", "Quadrivia Suite", "due"},
      {"titolo&testo", "Quadrivia Suite", ""},
      {"&&titolo=x&&", "x", ""},
      {"titolo=a=b", "a=b", ""},
      {"titolo=%E2%80%AEevil", "evil", ""},
  };
  for (const DecodeCase& c : cases) {
    NotificationText text = decode_notification_request(c.query);
    EXPECT_EQ(text.title, c.title) << c.query;
    EXPECT_EQ(text.body, c.body) << c.query;
  }
}

TEST(DecodeNotificationRequest, LongValuesAreCut) {
  // The title limit is 120 and the body limit is 300: one past each keeps one fewer character plus
  // the ellipsis.
  NotificationText text =
      decode_notification_request("titolo=" + repeat("t", 121) + "&testo=" + repeat("b", 301));
  EXPECT_EQ(text.title, repeat("t", 119) + "\u2026");
  EXPECT_EQ(text.body, repeat("b", 299) + "\u2026");

  // Values exactly at the limit are kept whole.
  text = decode_notification_request("titolo=" + repeat("t", 120) + "&testo=" + repeat("b", 300));
  EXPECT_EQ(text.title, repeat("t", 120));
  EXPECT_EQ(text.body, repeat("b", 300));
}

}  // namespace
}  // namespace quadrivia
