// application/x-www-form-urlencoded parsing (§5.1) and the percent-encode sets (§1.3).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/url.h"
#include "platform/url_detail.h"

namespace quadrivia {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// parse_query_pairs splits on every '&', then splits each piece on its first '=' only, so "a=b=c"
// gives name "a" and value "b=c". Repeated names stay as separate pairs in input order.
TEST(UrlForm, SplitsOnAmpersandAndFirstEquals) {
  EXPECT_EQ(parse_query_pairs("a=1&b=2"), (Pairs{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(parse_query_pairs("a=b=c"), (Pairs{{"a", "b=c"}}));
  EXPECT_EQ(parse_query_pairs("="), (Pairs{{"", ""}}));
  EXPECT_EQ(parse_query_pairs("=x"), (Pairs{{"", "x"}}));
  EXPECT_EQ(parse_query_pairs("a=1&a=2"), (Pairs{{"a", "1"}, {"a", "2"}}));
}

TEST(UrlForm, EmptyPiecesAreSkippedAndMissingEqualsGivesEmptyValue) {
  // A piece that is empty after splitting on '&' adds no pair, while a non-empty piece without '='
  // becomes a name with an empty value, so "a&&b" yields two pairs.
  EXPECT_EQ(parse_query_pairs(""), Pairs{});
  EXPECT_EQ(parse_query_pairs("&"), Pairs{});
  EXPECT_EQ(parse_query_pairs("&&&"), Pairs{});
  EXPECT_EQ(parse_query_pairs("a&&b"), (Pairs{{"a", ""}, {"b", ""}}));
  EXPECT_EQ(parse_query_pairs("&name&"), (Pairs{{"name", ""}}));
}

TEST(UrlForm, PlusIsSpaceAndEscapesAreDecoded) {
  // '+' turns into a space before percent-decoding, so an escaped plus such as %2B survives as a
  // literal '+'.
  EXPECT_EQ(parse_query_pairs("a+b=c+d"), (Pairs{{"a b", "c d"}}));
  EXPECT_EQ(parse_query_pairs("%2B=+"), (Pairs{{"+", " "}}));
  EXPECT_EQ(parse_query_pairs("%61%3D=%26"), (Pairs{{"a=", "&"}}));
  EXPECT_EQ(parse_query_pairs("%C3%A9=%E2%82%AC"), (Pairs{{"\xC3\xA9", "\xE2\x82\xAC"}}));
  EXPECT_EQ(parse_query_pairs("q=%20%2b%25"), (Pairs{{"q", " +%"}}));
  // Raw non-ASCII stays as it is.
  EXPECT_EQ(parse_query_pairs("\xC3\xA9=1"), (Pairs{{"\xC3\xA9", "1"}}));
}

TEST(UrlForm, BadEscapesAreKept) {
  // A '%' not followed by two hex digits is copied as it is; in "%%41" the first '%' is kept and
  // "%41" decodes to 'A'.
  EXPECT_EQ(parse_query_pairs("%zz=%"), (Pairs{{"%zz", "%"}}));
  EXPECT_EQ(parse_query_pairs("a=%2"), (Pairs{{"a", "%2"}}));
  EXPECT_EQ(parse_query_pairs("a=%%41"), (Pairs{{"a", "%A"}}));
  EXPECT_EQ(parse_query_pairs("a=%g1%1g"), (Pairs{{"a", "%g1%1g"}}));
}

// Decoded bytes are read as UTF-8 with replacement. The three bytes of an encoded surrogate give
// three U+FFFD, while a truncated four-byte prefix gives only one.
TEST(UrlForm, IllFormedUtf8BecomesReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(parse_query_pairs("a=%C3"), (Pairs{{"a", fffd}}));
  EXPECT_EQ(parse_query_pairs("%C3=1"), (Pairs{{fffd, "1"}}));
  EXPECT_EQ(parse_query_pairs("a=%C3x"), (Pairs{{"a", fffd + "x"}}));
  EXPECT_EQ(parse_query_pairs("a=%FF%FE"), (Pairs{{"a", fffd + fffd}}));
  EXPECT_EQ(parse_query_pairs("a=%F0%9F%92"), (Pairs{{"a", fffd}}));
  EXPECT_EQ(parse_query_pairs("a=%ED%A0%80"), (Pairs{{"a", fffd + fffd + fffd}}));
  EXPECT_EQ(parse_query_pairs("a=%C0%AF"), (Pairs{{"a", fffd + fffd}}));
  EXPECT_EQ(parse_query_pairs("a=\xff"), (Pairs{{"a", fffd}}));
  // No BOM is stripped.
  EXPECT_EQ(parse_query_pairs("%EF%BB%BFx=1"), (Pairs{{"\xEF\xBB\xBFx", "1"}}));
  // NUL survives.
  EXPECT_EQ(parse_query_pairs("a=%00"), (Pairs{{"a", std::string(1, '\0')}}));
}

TEST(UrlForm, ParsesAUrlsQuery) {
  // The query is what lies between '?' and '#', so the fragment "f" never reaches
  // parse_query_pairs.
  const Result<Url> url = parse_url("https://h/?name=J%C3%BCrgen+M&flag&x=%zz#f");
  ASSERT_TRUE(url.ok());
  ASSERT_TRUE(url_query(url.value()).has_value());
  EXPECT_EQ(parse_query_pairs(*url_query(url.value())),
            (Pairs{{"name", "J\xC3\xBCrgen M"}, {"flag", ""}, {"x", "%zz"}}));
}

TEST(UrlPercent, EncodeSets) {
  using url_detail::EncodeSet;
  using url_detail::in_encode_set;
  const auto encoded = [](std::string_view input, EncodeSet set) {
    std::string out;
    url_detail::append_percent_encoded(out, input, set);
    return out;
  };
  const std::string printable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~";
  EXPECT_EQ(encoded(printable, EncodeSet::kC0Control), printable);
  EXPECT_EQ(encoded(printable, EncodeSet::kFragment),
            "%20!%22#$%&'()*+,-./0123456789:;%3C=%3E?@ABCXYZ[\\]^_%60abcxyz{|}~");
  EXPECT_EQ(encoded(printable, EncodeSet::kQuery),
            "%20!%22%23$%&'()*+,-./0123456789:;%3C=%3E?@ABCXYZ[\\]^_`abcxyz{|}~");
  EXPECT_EQ(encoded(printable, EncodeSet::kSpecialQuery),
            "%20!%22%23$%&%27()*+,-./0123456789:;%3C=%3E?@ABCXYZ[\\]^_`abcxyz{|}~");
  EXPECT_EQ(encoded(printable, EncodeSet::kPath),
            "%20!%22%23$%&'()*+,-./0123456789:;%3C=%3E%3F@ABCXYZ[\\]%5E_%60abcxyz%7B|%7D~");
  EXPECT_EQ(encoded(printable, EncodeSet::kUserinfo),
            "%20!%22%23$%&'()*+,-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCXYZ%5B%5C%5D%5E_%60abcxyz"
            "%7B%7C%7D~");
  EXPECT_EQ(encoded(printable, EncodeSet::kComponent),
            "%20!%22%23%24%25%26'()*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCXYZ%5B%5C%5D%5E_"
            "%60abcxyz%7B%7C%7D~");
  // application/x-www-form-urlencoded: all but ASCII alphanumerics, * - . _ (space as "+").
  EXPECT_EQ(encoded(printable, EncodeSet::kFormUrlencoded),
            "+%21%22%23%24%25%26%27%28%29*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCXYZ%5B%5C%5D"
            "%5E_%60abcxyz%7B%7C%7D%7E");
  // C0 controls, DEL and non-ASCII are in every set.
  for (EncodeSet set : {EncodeSet::kC0Control, EncodeSet::kFragment, EncodeSet::kQuery,
                        EncodeSet::kSpecialQuery, EncodeSet::kPath, EncodeSet::kUserinfo,
                        EncodeSet::kComponent, EncodeSet::kFormUrlencoded}) {
    // 0x00 and 0x1F bound the C0 controls, and 0x80 and 0xFF bound the non-ASCII bytes.
    EXPECT_TRUE(in_encode_set(0x00, set));
    EXPECT_TRUE(in_encode_set(0x1F, set));
    EXPECT_TRUE(in_encode_set(0x7F, set));
    EXPECT_TRUE(in_encode_set(0x80, set));
    EXPECT_TRUE(in_encode_set(0xFF, set));
    EXPECT_FALSE(in_encode_set('a', set));
    EXPECT_FALSE(in_encode_set('Z', set));
    EXPECT_FALSE(in_encode_set('5', set));
  }
  // The Standard's examples.
  EXPECT_EQ(encoded("\xE2\x89\xA1", EncodeSet::kUserinfo), "%E2%89%A1");
  EXPECT_EQ(encoded("Say what\xE2\x80\xBD", EncodeSet::kUserinfo), "Say%20what%E2%80%BD");
  // Decoding is one pass: the '%' produced from %25 is not read again, and %s and %1G lack two hex
  // digits, so they stay as written.
  EXPECT_EQ(url_detail::percent_decode("%25%s%1G"), "%%s%1G");
  EXPECT_EQ(url_detail::percent_decode("\xE2\x80\xBD%25%2E"), "\xE2\x80\xBD%.");
}

}  // namespace
}  // namespace quadrivia
