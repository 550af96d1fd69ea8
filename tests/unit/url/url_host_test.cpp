// Host parsing and serializing: domains through IDNA, the IPv4 parser in all its numeric
// forms, the IPv6 parser and serializer, the opaque-host parser.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/url.h"
#include "platform/url_detail.h"
#include "unit/url/url_test_support.h"

namespace quadrivia {
namespace {

using url_test::check_rows;
using url_test::must_parse;
using url_test::Row;

// An IPv4 host has one to four dot-separated numbers, each decimal, octal after a leading 0, or
// hex after 0x or 0X. Every number but the last must fit in one byte, and the last fills all
// remaining bytes. Example: in "1.256" the 1 becomes the top byte 0x01000000 and 256 fills the
// lower three bytes as 0x000100, giving 0x01000100, printed 1.0.1.0. In "0300.0250.0.1", octal
// 0300 is 192 and 0250 is 168.
TEST(UrlHost, Ipv4NumericForms) {
  // Each row's middle field is nullptr; rows below "Failures." expect, after '!', the name of the
  // error instead of a serialized URL.
  const Row rows[] = {
      {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
      {"http://127.1/", nullptr, "http://127.0.0.1/"},
      {"http://2130706433/", nullptr, "http://127.0.0.1/"},
      {"http://0300.0250.0.1/", nullptr, "http://192.168.0.1/"},
      {"http://0x7F.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://0X7f000001/", nullptr, "http://127.0.0.1/"},
      {"http://017700000001/", nullptr, "http://127.0.0.1/"},
      {"http://0/", nullptr, "http://0.0.0.0/"},
      {"http://0x/", nullptr, "http://0.0.0.0/"},
      {"http://0X.0x.0/", nullptr, "http://0.0.0.0/"},
      {"http://0xffffffff/", nullptr, "http://255.255.255.255/"},
      {"http://4294967295/", nullptr, "http://255.255.255.255/"},
      {"http://1.256/", nullptr, "http://1.0.1.0/"},
      {"http://1.2.65535/", nullptr, "http://1.2.255.255/"},
      {"http://1.16777215/", nullptr, "http://1.255.255.255/"},
      {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
      {"http://0x00000000000000000000000000001/", nullptr, "http://0.0.0.1/"},
      {"http://%30/", nullptr, "http://0.0.0.0/"},
      {"http://%31%32%37.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://127.0.0.1:8080/", nullptr, "http://127.0.0.1:8080/"},
      // Failures.
      {"http://256.256.256.256/", nullptr, "!IPv4-out-of-range-part"},
      {"http://255.255.4000.1/", nullptr, "!IPv4-out-of-range-part"},
      {"http://0x100000000/", nullptr, "!IPv4-out-of-range-part"},
      {"http://4294967296/", nullptr, "!IPv4-out-of-range-part"},
      {"http://999999999999999999999/", nullptr, "!IPv4-out-of-range-part"},
      {"http://1.2.65536/", nullptr, "!IPv4-out-of-range-part"},
      {"http://1.2.3.4.5/", nullptr, "!IPv4-too-many-parts"},
      {"http://a.1.2.3.4/", nullptr, "!IPv4-too-many-parts"},
      {"http://1.2.3.4.5./", nullptr, "!IPv4-too-many-parts"},
      {"http://09/", nullptr, "!IPv4-non-numeric-part"},
      {"http://1.2.3.09/", nullptr, "!IPv4-non-numeric-part"},
      {"http://test.42/", nullptr, "!IPv4-non-numeric-part"},
      {"http://example.255/", nullptr, "!IPv4-non-numeric-part"},
      {"http://1..2/", nullptr, "!IPv4-non-numeric-part"},
      {"http://0xg.1/", nullptr, "!IPv4-non-numeric-part"},
      {"http://foo.0x/", nullptr, "!IPv4-non-numeric-part"},
      // Not ending in a number: a domain.
      {"http://1.2.3.4.5.example/", nullptr, "http://1.2.3.4.5.example/"},
      {"http://0xg/", nullptr, "http://0xg/"},
      {"http://1.2.3.4../", nullptr, "http://1.2.3.4../"},
      {"http://1e1/", nullptr, "http://1e1/"},
      // Opaque hosts never become IPv4 addresses.
      {"foo://127.1/", nullptr, "foo://127.1/"},
      {"foo://09/", nullptr, "foo://09/"},
  };
  // The range check follows the part count: with three parts the last may cover two bytes, so
  // 65535 passes and 65536 fails, and 0x100000000 is 2^32, one past what four bytes hold. "09" is
  // refused rather than taken as a domain because its leading 0 makes it octal, while 9 is no
  // octal digit. "1.2.3.4.." and "1e1" do not end in a number, so they stay domains.
  check_rows(rows);

  const Url url = must_parse("http://127.1/");
  ASSERT_TRUE(url.host().has_value());
  ASSERT_TRUE(std::holds_alternative<Ipv4Host>(*url.host()));
  EXPECT_EQ(std::get<Ipv4Host>(*url.host()).address, 0x7F000001u);
}

TEST(UrlHost, Ipv6ParseAndSerialize) {
  const Row rows[] = {
      {"http://[::1]/", nullptr, "http://[::1]/"},
      {"http://[1:0:0:0:0:0:0:1]/", nullptr, "http://[1::1]/"},
      {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/"},
      {"http://[0:0::1]/", nullptr, "http://[::1]/"},
      {"http://[::]/", nullptr, "http://[::]/"},
      {"http://[0:0:0:0:0:0:0:0]/", nullptr, "http://[::]/"},
      {"http://[1::]/", nullptr, "http://[1::]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/"},
      {"http://[0:f:0:0:f:f:0:0]/", nullptr, "http://[0:f::f:f:0:0]/"},
      {"http://[1:0:1:0:1:0:1:0]/", nullptr, "http://[1:0:1:0:1:0:1:0]/"},
      {"http://[1:2:3:4:5:6:7:8]/", nullptr, "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[2001:0DB8:85A3:0000:0000:8A2E:0370:7334]/", nullptr,
       "http://[2001:db8:85a3::8a2e:370:7334]/"},
      {"http://[::127.0.0.1]/", nullptr, "http://[::7f00:1]/"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", nullptr, "http://[1:2:3:4:5:6:102:304]/"},
      {"http://[0001::]/", nullptr, "http://[1::]/"},
      {"http://[::1]:8080/x", nullptr, "http://[::1]:8080/x"},
      {"foo://[::1]/", nullptr, "foo://[::1]/"},
      // Failures.
      {"http://[::1/", nullptr, "!IPv6-unclosed"},
      {"http://[0:0::1%5D/", nullptr, "!IPv6-unclosed"},
      {"http://[::1]x/", nullptr, "!IPv6-unclosed"},
      {"http://[/", nullptr, "!IPv6-unclosed"},
      {"http://[0:0::%31]/", nullptr, "!IPv6-invalid-code-point"},
      {"http://[]/", nullptr, "!IPv6-too-few-pieces"},
      {"http://[:1]/", nullptr, "!IPv6-invalid-compression"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, "!IPv6-too-many-pieces"},
      {"http://[1:2:3:4:5:6:7::]/", nullptr, "http://[1:2:3:4:5:6:7:0]/"},
      {"http://[1::1::1]/", nullptr, "!IPv6-multiple-compression"},
      {"http://[1:2:3!:4]/", nullptr, "!IPv6-invalid-code-point"},
      {"http://[1:2:3:]/", nullptr, "!IPv6-invalid-code-point"},
      {"http://[12345::]/", nullptr, "!IPv6-invalid-code-point"},
      {"http://[1:2:3]/", nullptr, "!IPv6-too-few-pieces"},
      {"http://[1:1:1:1:1:1:1:127.0.0.1]/", nullptr, "!IPv4-in-IPv6-too-many-pieces"},
      {"http://[ffff::.0.0.1]/", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"http://[ffff::127.0.xyz.1]/", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"http://[ffff::127.0xyz]/", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"http://[ffff::127.00.0.1]/", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"http://[ffff::127.0.0.1.2]/", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"http://[ffff::127.0.0.4000]/", nullptr, "!IPv4-in-IPv6-out-of-range-part"},
      {"http://[ffff::127.0.0]/", nullptr, "!IPv4-in-IPv6-too-few-parts"},
      {"foo://[www.example.com]/", nullptr, "!IPv6-invalid-code-point"},
  };
  // Percent escapes are not decoded inside brackets, so %5D does not close the host and %31 is an
  // invalid code point. "[1:2:3:4:5:6:7::]" passes because "::" may stand for a single zero piece.
  // A bracketed host is parsed as IPv6 even for a non-special scheme such as foo.
  check_rows(rows);

  // The eight 16-bit pieces are stored in written order.
  const Url url = must_parse("http://[1:0:0:0:0:0:0:1]/");
  ASSERT_TRUE(std::holds_alternative<Ipv6Host>(*url.host()));
  const std::array<std::uint16_t, 8> pieces{1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::get<Ipv6Host>(*url.host()).pieces, pieces);
}

// For special schemes the host is percent-decoded, then mapped and lower-cased through IDNA, with
// non-ASCII labels written as Punycode; a result that ends in a number then goes to the IPv4
// parser, as the last row shows. A domain made only of ASCII is kept lower-cased even where
// ToASCII would fail. Once any label is non-ASCII, every label, "xn--" ones included, must pass
// ToASCII.
TEST(UrlHost, DomainsThroughIdna) {
  const Row rows[] = {
      {"https://EXAMPLE.com", nullptr, "https://example.com/"},
      {"https://Example.COM./", nullptr, "https://example.com./"},
      {"https://fa\xC3\x9F.example/", nullptr, "https://xn--fa-hia.example/"},
      {"https://m\xC3\xBCnchen.de/", nullptr, "https://xn--mnchen-3ya.de/"},
      {"https://M\xC3\x9CNCHEN.de/", nullptr, "https://xn--mnchen-3ya.de/"},
      {"https://xn--mnchen-3ya.de/", nullptr, "https://xn--mnchen-3ya.de/"},
      {"https://XN--MNCHEN-3YA.de/", nullptr, "https://xn--mnchen-3ya.de/"},
      {"https://\xE2\x98\x95.example/", nullptr, "https://xn--53h.example/"},
      {"https://\xF0\x9F\x92\xA9.la/", nullptr, "https://xn--ls8h.la/"},
      // Full-width letters and the ideographic full stop are mapped.
      {"https://\xEF\xBC\xA5\xEF\xBC\xB8\xEF\xBC\xA1\xEF\xBC\xAD\xEF\xBC\xB0\xEF\xBC\xAC"
       "\xEF\xBC\xA5\xE3\x80\x82"
       "com/",
       nullptr, "https://example.com/"},
      // Hosts of special URLs are percent-decoded first.
      {"https://exam%70le.org", nullptr, "https://example.org/"},
      {"https://%C3%A9.com/", nullptr, "https://xn--9ca.com/"},
      {"https://%ef%bb%bfexample.com/", nullptr, "https://example.com/"},
      // ASCII domains are kept as they are (lower-cased), whatever ToASCII would say.
      // That holds for "xn--" labels too, valid Punycode or not, in any letter case: a web
      // address that browsers open is not refused here.
      {"https://xn--8i7caa/", nullptr, "https://xn--8i7caa/"},
      {"https://xn--/", nullptr, "https://xn--/"},
      {"http://xn--a/", nullptr, "http://xn--a/"},
      {"http://a.xn--a.b/", nullptr, "http://a.xn--a.b/"},
      {"http://XN--8I7CAA.example/", nullptr, "http://xn--8i7caa.example/"},
      {"http://xn--nxasmq6b.example/", nullptr, "http://xn--nxasmq6b.example/"},
      {"http://XN--NXASMQ6B.example/", nullptr, "http://xn--nxasmq6b.example/"},
      {"http://Xn--NxasMQ6b.example/", nullptr, "http://xn--nxasmq6b.example/"},
      {"https://-x-.com/", nullptr, "https://-x-.com/"},
      {"https://ab--c.com/", nullptr, "https://ab--c.com/"},
      {"https://a_b.com/", nullptr, "https://a_b.com/"},
      {"https://a..b/", nullptr, "https://a..b/"},
      {"https://a$b*c/", nullptr, "https://a$b*c/"},
      {"https://"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com/",
       nullptr,
       "https://"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com/"},
      // Through ToASCII, CheckHyphens and VerifyDnsLength are off as well.
      {"https://\xC3\xA9-.com/", nullptr, "https://xn----9fa.com/"},
      {"https://-\xC3\xA9.com/", nullptr, "https://xn----bga.com/"},
      {"https://\xC3\xA9\xC3\xA9--x.com/", nullptr, "https://xn----x-9laa.com/"},
      {"https://a..\xC3\xA9/", nullptr, "https://a..xn--9ca/"},
      // Failures: forbidden domain code points, ToASCII errors, nothing left.
      {"https://exa%23mple.org", nullptr, "!domain-to-ASCII"},
      {"https://ex ample.org/", nullptr, "!domain-to-ASCII"},
      {"https://a%00b/", nullptr, "!domain-to-ASCII"},
      {"https://a%25b/", nullptr, "!domain-to-ASCII"},
      {"https://a<b/", nullptr, "!domain-to-ASCII"},
      {"https://a^b/", nullptr, "!domain-to-ASCII"},
      {"https://a%7Cb/", nullptr, "!domain-to-ASCII"},
      {"https://\xEF\xBC\x85"
       "41.com/",
       nullptr, "!domain-to-ASCII"},
      {"https://%ff.com/", nullptr, "!domain-to-ASCII"},
      {"https://\xEF\xBF\xBD.com/", nullptr, "!domain-to-ASCII"},
      {"https://\xC2\xAD/", nullptr, "!domain-to-ASCII"},
      {"https://a\xE2\x80\x8D"
       "b.com/",
       nullptr, "!domain-to-ASCII"},
      {"https://xn--a\xC3\xA9.com/", nullptr, "!domain-to-ASCII"},
      // Beside a non-ASCII label, every "xn--" label goes through ToASCII: invalid Punycode,
      // or Punycode of a text that ToASCII would have mapped, fails.
      {"http://xn--a.\xCE\xB2/", nullptr, "!domain-to-ASCII"},
      {"http://XN--A.\xCE\xB2/", nullptr, "!domain-to-ASCII"},
      {"https://xn--.\xC3\xA9/", nullptr, "!domain-to-ASCII"},
      {"https://xn--8i7caa.\xC3\xA9/", nullptr, "!domain-to-ASCII"},
      {"https://xn--nxasmq6b.\xC3\xA9/", nullptr, "https://xn--nxasmq6b.xn--9ca/"},
      {"https://XN--NXASMQ6B.\xC3\xA9/", nullptr, "https://xn--nxasmq6b.xn--9ca/"},
      // Punycode of "xn--\xC3\xBC": a label may not begin with "xn--" once decoded.
      {"http://\xC3\xA9.xn--xn---3ra/", nullptr, "!domain-to-ASCII"},
      {"http://\xC3\xA9.XN--XN---3RA/", nullptr, "!domain-to-ASCII"},
      {"http://ab--c.\xC3\xA9.xn--ab--c-ova/", nullptr, "http://ab--c.xn--9ca.xn--ab--c-ova/"},
      {"https://\xD7\x90"
       "a.com/",
       nullptr, "!domain-to-ASCII"},
      {"https://\xCC\x81"
       "a.com/",
       nullptr, "!domain-to-ASCII"},
      // A Unicode domain that ends in a number is an IPv4 address after mapping.
      {"https://\xEF\xBC\x91.2.3.4/", nullptr, "https://1.2.3.4/"},
  };
  // Failures all report domain-to-ASCII, whether the cause is a forbidden code point after
  // decoding, such as %23 or %25, or a ToASCII error.
  check_rows(rows);

  // A label longer than 63 octets is fine too.
  const std::string long_label = "https://\xC3\xA9" + std::string(70, 'a') + ".com/";
  const std::string long_label_ascii = "https://xn--" + std::string(70, 'a') + "-9cg.com/";
  url_test::check_row({long_label, nullptr, long_label_ascii});

  // DomainHost stores the lower-cased name alone, without scheme or trailing slash.
  const Url url = must_parse("https://EXAMPLE.com/");
  ASSERT_TRUE(std::holds_alternative<DomainHost>(*url.host()));
  EXPECT_EQ(std::get<DomainHost>(*url.host()).name, "example.com");
}

// Non-special schemes such as foo take the opaque-host path. The text is kept as written except
// that non-ASCII bytes are percent-encoded: there is no lower-casing, no percent-decoding and no
// IPv4 parsing, and a stray '%', as in a%zz, is allowed.
TEST(UrlHost, OpaqueHostParser) {
  EXPECT_EQ(url_host(must_parse("foo://EXAMPLE.COM/")), "EXAMPLE.COM");
  EXPECT_EQ(url_host(must_parse("foo://example%2Ecom/")), "example%2Ecom");
  EXPECT_EQ(url_host(must_parse("foo://fa\xC3\x9F.example/")), "fa%C3%9F.example");
  EXPECT_EQ(url_host(must_parse("foo://0/")), "0");
  EXPECT_EQ(url_host(must_parse("foo://%30/")), "%30");
  EXPECT_EQ(url_host(must_parse("foo://0x/")), "0x");
  EXPECT_EQ(url_host(must_parse("foo://0xffffffff/")), "0xffffffff");
  EXPECT_EQ(url_host(must_parse("foo://example.255/")), "example.255");
  EXPECT_EQ(url_host(must_parse("foo://a%zz/")), "a%zz");
  EXPECT_EQ(url_host(must_parse("foo://a%b/")), "a%b");
  // Each input holds one forbidden host code point, which fails with host-invalid-code-point
  // rather than being escaped.
  for (const char* bad : {"foo://example^example/", "foo://a b/", "foo://a<b/", "foo://a>b/",
                          "foo://a[b/", "foo://a]b/", "foo://a|b/", "foo://a\\b/"}) {
    const Result<Url> result = parse_url(bad);
    ASSERT_FALSE(result.ok()) << bad;
    EXPECT_EQ(result.error().text, "host-invalid-code-point") << bad;
  }
}

// The host parser's round-trip table from §3.
TEST(UrlHost, StandardRoundTripTable) {
  // Each row runs the host parser twice, once for each isOpaque value, to compare the domain and
  // opaque paths on the same input.
  struct HostRow {
    const char* input;
    const char* domain_result;  // isOpaque = false; nullptr for failure
    const char* opaque_result;  // isOpaque = true; nullptr for failure
  };
  const HostRow rows[] = {
      {"EXAMPLE.COM", "example.com", "EXAMPLE.COM"},
      {"example%2Ecom", "example.com", "example%2Ecom"},
      {"fa\xC3\x9F.example", "xn--fa-hia.example", "fa%C3%9F.example"},
      {"0", "0.0.0.0", "0"},
      {"%30", "0.0.0.0", "%30"},
      {"0x", "0.0.0.0", "0x"},
      {"0xffffffff", "255.255.255.255", "0xffffffff"},
      {"[0:0::1]", "[::1]", "[::1]"},
      {"[0:0::1%5D", nullptr, nullptr},
      {"[0:0::%31]", nullptr, nullptr},
      {"09", nullptr, "09"},
      {"example.255", nullptr, "example.255"},
      {"example^example", nullptr, nullptr},
  };
  for (const HostRow& row : rows) {
    SCOPED_TRACE(row.input);
    // The second argument is isOpaque: false takes the domain path through IDNA and IPv4, true
    // takes the opaque path.
    const Result<Host> as_domain = url_detail::parse_host(row.input, false);
    const Result<Host> as_opaque = url_detail::parse_host(row.input, true);
    // A bracketed host is IPv6 on both paths, so "[0:0::1]" prints "[::1]" either way. "09" and
    // "example.255" fail only as domains, since ending in a number sends them to the IPv4 parser.
    if (row.domain_result != nullptr) {
      // An ASSERT returns from the whole test body, so a failure here skips the remaining rows;
      // SCOPED_TRACE names the input in the report.
      ASSERT_TRUE(as_domain.ok()) << as_domain.error().text;
      EXPECT_EQ(host_text(as_domain.value()), row.domain_result);
    } else {
      EXPECT_FALSE(as_domain.ok());
    }
    if (row.opaque_result != nullptr) {
      ASSERT_TRUE(as_opaque.ok()) << as_opaque.error().text;
      EXPECT_EQ(host_text(as_opaque.value()), row.opaque_result);
    } else {
      EXPECT_FALSE(as_opaque.ok());
    }
  }
}

// host_text prints IPv4 as four decimal bytes from the top: 0xC0A80001 splits into C0, A8, 00 and
// 01, which is 192.168.0.1. Opaque text is printed as stored, escapes included, and an empty host
// prints as nothing.
TEST(UrlHost, HostSerializer) {
  EXPECT_EQ(host_text(Host{DomainHost{"example.com"}}), "example.com");
  EXPECT_EQ(host_text(Host{Ipv4Host{0xC0A80001u}}), "192.168.0.1");
  EXPECT_EQ(host_text(Host{Ipv4Host{0}}), "0.0.0.0");
  EXPECT_EQ(host_text(Host{Ipv6Host{{0, 0xf, 0, 0, 0xf, 0xf, 0, 0}}}), "[0:f::f:f:0:0]");
  EXPECT_EQ(host_text(Host{Ipv6Host{{0, 0, 0, 0, 0, 0, 0, 0}}}), "[::]");
  EXPECT_EQ(host_text(Host{Ipv6Host{{0xABCD, 0, 0, 0, 0, 0, 0, 0}}}), "[abcd::]");
  // Two zero runs of two tie, so the first becomes "::" and the second stays 0:0; the single
  // trailing zero stays 0.
  EXPECT_EQ(host_text(Host{Ipv6Host{{1, 0, 0, 2, 0, 0, 3, 0}}}), "[1::2:0:0:3:0]");
  EXPECT_EQ(host_text(Host{OpaqueHost{"a%20b"}}), "a%20b");
  EXPECT_EQ(host_text(Host{EmptyHost{}}), "");
}

// ends_in_a_number drops one trailing empty label, then looks at the last label. It counts if the
// label is all decimal digits or parses as an IPv4 number, so "0x" and "0XfF" count, and "09"
// counts even though it is not valid octal.
TEST(UrlHost, EndsInANumberChecker) {
  EXPECT_TRUE(url_detail::ends_in_a_number("1.2.3.4"));
  EXPECT_TRUE(url_detail::ends_in_a_number("a.1"));
  EXPECT_TRUE(url_detail::ends_in_a_number("a.1."));
  EXPECT_TRUE(url_detail::ends_in_a_number("a.0x"));
  EXPECT_TRUE(url_detail::ends_in_a_number("a.0XfF"));
  EXPECT_TRUE(url_detail::ends_in_a_number("09"));
  // Two trailing dots leave an empty last label after one is dropped, and "." leaves nothing, so
  // neither ends in a number.
  EXPECT_FALSE(url_detail::ends_in_a_number("a.1.."));
  EXPECT_FALSE(url_detail::ends_in_a_number("example.com"));
  // "0xg" has a non-hex digit after 0x, so it is neither all digits nor a number.
  EXPECT_FALSE(url_detail::ends_in_a_number("a.0xg"));
  EXPECT_FALSE(url_detail::ends_in_a_number("1.a"));
  EXPECT_FALSE(url_detail::ends_in_a_number("."));
}

}  // namespace
}  // namespace quadrivia
