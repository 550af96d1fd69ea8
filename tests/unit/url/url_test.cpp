// The basic URL parser and the URL serializer, row by row from the URL Standard's own
// examples and rules.
#include "platform/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "unit/url/url_test_support.h"

namespace quadrivia {
namespace {

using url_test::check_rows;
using url_test::must_parse;
using url_test::Row;
using namespace std::string_view_literals;

// The example table of §4 "URLs".
TEST(UrlParse, StandardExampleTable) {
  const Row rows[] = {
      {"https:example.org", nullptr, "https://example.org/"},
      {"https://////example.com///", nullptr, "https://example.com///"},
      {"https://example.com/././foo", nullptr, "https://example.com/foo"},
      {"hello:world", "https://example.com/", "hello:world"},
      {"https:example.org", "https://example.com/", "https://example.com/example.org"},
      {"\\example\\..\\demo/.\\", "https://example.com/", "https://example.com/demo/"},
      {"example", "https://example.com/demo", "https://example.com/example"},
      {"file:///C|/demo", nullptr, "file:///C:/demo"},
      {"..", "file:///C:/demo", "file:///C:/"},
      {"file://localhost/", nullptr, "file:///"},
      {"file://loc%61lhost/", nullptr, "file:///"},
      {"https://user:password@example.org/", nullptr, "https://user:password@example.org/"},
      {"https://example.org/foo bar", nullptr, "https://example.org/foo%20bar"},
      {"https://EXAMPLE.com/../x", nullptr, "https://example.com/x"},
      {"https://ex ample.org/", nullptr, "!domain-to-ASCII"},
      {"example", nullptr, "!missing-scheme-non-relative-URL"},
      {"https://example.com:demo", nullptr, "!port-invalid"},
      {"http://[www.example.com]/", nullptr, "!IPv6-invalid-code-point"},
      {"https://example.org//", nullptr, "https://example.org//"},
      {"https://example.com/[]?[]#[]", nullptr, "https://example.com/[]?[]#[]"},
      {"https://example/%?%#%", nullptr, "https://example/%?%#%"},
      {"https://example/%25?%25#%25", nullptr, "https://example/%25?%25#%25"},
  };
  check_rows(rows);
}

TEST(UrlParse, InputPreprocessing) {
  const Row rows[] = {
      // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
      {"  https://example.org  ", nullptr, "https://example.org/"},
      {"\x01\x1f https://example.org/\x00"sv, nullptr, "https://example.org/"},
      {"\x00https://a/\x00x\x00"sv, nullptr, "https://a/%00x"},
      {"ht\ntps://exa\tmple.org/a\r\nb", nullptr, "https://example.org/ab"},
      {"\t   :foo.com   \n", "http://example.org/foo/bar", "http://example.org/foo/:foo.com"},
      {"", "http://example.org/foo/bar", "http://example.org/foo/bar"},
      {"  \t", "http://example.org/foo/bar", "http://example.org/foo/bar"},
      {"", nullptr, "!missing-scheme-non-relative-URL"},
      // Inner spaces and controls are not stripped but percent-encoded.
      {"https://h/a b\x01"
       "c",
       nullptr, "https://h/a%20b%01c"},
  };
  check_rows(rows);
}

TEST(UrlParse, InvalidUtf8IsReadAsReplacementCharacter) {
  const Row rows[] = {
      {"https://h/\xff", nullptr, "https://h/%EF%BF%BD"},
      {"https://h/?\xC3", nullptr, "https://h/?%EF%BF%BD"},
      {"https://h/#\xE2\x82", nullptr, "https://h/#%EF%BF%BD"},
      {"https://h/\xC3\xA9", nullptr, "https://h/%C3%A9"},
      // An encoded surrogate is three ill-formed bytes, so three replacements.
      {"https://h/\xED\xA0\x80", nullptr, "https://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"mailto:\xC0\xAF", nullptr, "mailto:%EF%BF%BD%EF%BF%BD"},
      {"https://\xff.com/", nullptr, "!domain-to-ASCII"},
      {"\xff", nullptr, "!missing-scheme-non-relative-URL"},
      // A replacement character does not hide the tab that follows the broken sequence.
      {"https://h/\xC3\t\xA9", nullptr, "https://h/%EF%BF%BD%EF%BF%BD"},
  };
  check_rows(rows);
}

TEST(UrlParse, SchemesAreLowerCasedAndSpecialSchemesNeedAHost) {
  const Row rows[] = {
      {"HTTP://EXAMPLE.COM/a", nullptr, "http://example.com/a"},
      {"HtTpS://a.b", nullptr, "https://a.b/"},
      {"WEB+Demo.x-y:z", nullptr, "web+demo.x-y:z"},
      {"https://#fragment", nullptr, "!host-missing"},
      {"https://:443", nullptr, "!host-missing"},
      {"https://user:pass@", nullptr, "!host-missing"},
      {"https://user@/x", nullptr, "!host-missing"},
      {"http://", nullptr, "!host-missing"},
      {"http:///", nullptr, "!host-missing"},
      {"http://?", nullptr, "!host-missing"},
      {"ws:", nullptr, "!host-missing"},
      // A scheme must start with an ASCII alpha; otherwise the input is scheme-less.
      {"1http://a/", nullptr, "!missing-scheme-non-relative-URL"},
      {"💩", nullptr, "!missing-scheme-non-relative-URL"},
      {"://a", nullptr, "!missing-scheme-non-relative-URL"},
  };
  check_rows(rows);
}

TEST(UrlParse, BackslashesInSpecialUrls) {
  const Row rows[] = {
      {"https://example.org\\path\\to\\file", nullptr, "https://example.org/path/to/file"},
      {"https:\\\\example.org\\a", nullptr, "https://example.org/a"},
      {"http:\\/\\/x/y", nullptr, "http://x/y"},
      {"\\x", "http://example.org/foo/bar", "http://example.org/x"},
      {"\\\\x\\hello", "http://example.org/foo/bar", "http://x/hello"},
      {"https://h/a\\..\\b", nullptr, "https://h/b"},
      // Not in non-special URLs.
      {"foo://h/a\\b", nullptr, "foo://h/a\\b"},
      {"foo:\\\\h", nullptr, "foo:\\\\h"},
      {"\\x", "foo://host/a/b", "foo://host/a/\\x"},
  };
  check_rows(rows);
}

TEST(UrlParse, DefaultPortsAreDropped) {
  const Row rows[] = {
      {"https://x:443/", nullptr, "https://x/"},
      {"http://x:80/", nullptr, "http://x/"},
      {"ws://x:80/", nullptr, "ws://x/"},
      {"wss://x:443/", nullptr, "wss://x/"},
      {"ftp://x:21/", nullptr, "ftp://x/"},
      {"http://x:443/", nullptr, "http://x:443/"},
      {"ftp://x:80/", nullptr, "ftp://x:80/"},
      {"https://x:00000443/", nullptr, "https://x/"},
      {"https://x:0/", nullptr, "https://x:0/"},
      {"https://x:65535/", nullptr, "https://x:65535/"},
      {"https://x:/", nullptr, "https://x/"},
      {"http://f:00000000000000000000080/c", nullptr, "http://f/c"},
      // Non-special schemes have no default port.
      {"foo://x:80/", nullptr, "foo://x:80/"},
      {"foo://x:443", nullptr, "foo://x:443"},
      {"file://x:80/", nullptr, "!domain-to-ASCII"},
  };
  check_rows(rows);
}

TEST(UrlParse, PortFailures) {
  const Row rows[] = {
      {"https://example.org:70000", nullptr, "!port-out-of-range"},
      {"https://x:65536/", nullptr, "!port-out-of-range"},
      {"https://x:99999999999999999999999/", nullptr, "!port-out-of-range"},
      {"foo://x:65536/", nullptr, "!port-out-of-range"},
      {"https://example.org:7z", nullptr, "!port-invalid"},
      {"http://f: /c", nullptr, "!port-invalid"},
      {"http://f:-1/", nullptr, "!port-invalid"},
      {"http://f:0x10/", nullptr, "!port-invalid"},
      {"http://f:fifty-two/c", nullptr, "!port-invalid"},
      {"foo://:80/", nullptr, "!host-missing"},
  };
  check_rows(rows);
}

TEST(UrlParse, Userinfo) {
  const Row rows[] = {
      {"https://user:pass@h/", nullptr, "https://user:pass@h/"},
      {"https://:@h/", nullptr, "https://h/"},
      {"https://@h/", nullptr, "https://h/"},
      {"https://user:@h/", nullptr, "https://user@h/"},
      {"https://:pass@h/", nullptr, "https://:pass@h/"},
      // The last "@" ends the userinfo; earlier ones are encoded as %40.
      {"https://us er:p@ss;w=rd@h/", nullptr, "https://us%20er:p%40ss%3Bw%3Drd@h/"},
      {"http://::@c@d:2", nullptr, "http://:%3A%40c@d:2/"},
      {"http://&a:foo(b]c@d:2/", nullptr, "http://&a:foo(b%5Dc@d:2/"},
      {"https://\xC3\xA9:\xC3\xA9@h/", nullptr, "https://%C3%A9:%C3%A9@h/"},
      {"https://a/b:c@d/", nullptr, "https://a/b:c@d/"},
      {"ssh://user@example.org", nullptr, "ssh://user@example.org"},
  };
  check_rows(rows);
  const Url url = must_parse("https://us%20er:p%40ss@h/");
  EXPECT_EQ(url.username(), "us%20er");
  EXPECT_EQ(url.password(), "p%40ss");
}

TEST(UrlParse, PercentEncodingPerComponent) {
  const Row rows[] = {
      // Path percent-encode set: query set plus ? ^ ` { } (and "|" is left alone).
      {"https://h/a\"b<c>d`e{f}g^h|i", nullptr, "https://h/a%22b%3Cc%3Ed%60e%7Bf%7Dg%5Eh|i"},
      {"https://h/\xC3\xA9", nullptr, "https://h/%C3%A9"},
      {"https://h/%zz/%41", nullptr, "https://h/%zz/%41"},
      // Special-query set encodes "'", the query set does not.
      {"https://h/?a'b\"c<d>e`f {g}", nullptr, "https://h/?a%27b%22c%3Cd%3Ee`f%20{g}"},
      {"foo://h/?a'b\"c<d>e`f {g}", nullptr, "foo://h/?a'b%22c%3Cd%3Ee`f%20{g}"},
      {"https://h/?\xC3\xA9#", nullptr, "https://h/?%C3%A9#"},
      {"https://h/??#", nullptr, "https://h/??#"},
      // Fragment set: C0 controls, space " < > `.
      {"https://h/#a b\"<>`'{}#", nullptr, "https://h/#a%20b%22%3C%3E%60'{}#"},
      {"https://h/#\xC3\xA9", nullptr, "https://h/#%C3%A9"},
      {"http://f:21/ b ? d # e ", nullptr, "http://f:21/%20b%20?%20d%20#%20e"},
  };
  check_rows(rows);
}

TEST(UrlParse, DotSegments) {
  const Row rows[] = {
      {"https://h/a/./b/../c", nullptr, "https://h/a/c"},
      {"https://h/a/%2e/b/%2E%2e/c", nullptr, "https://h/a/c"},
      {"https://h/a/.%2E/b", nullptr, "https://h/b"},
      {"https://h/a/%2e./b", nullptr, "https://h/b"},
      {"https://h/usr/..", nullptr, "https://h/"},
      {"https://h/a/.", nullptr, "https://h/a/"},
      {"https://h/a/%2e", nullptr, "https://h/a/"},
      {"https://h/../../..", nullptr, "https://h/"},
      {"https://h/a/...", nullptr, "https://h/a/..."},
      {"https://h/a/%2e%2e%2e", nullptr, "https://h/a/%2e%2e%2e"},
      {"https://h/a/..?q", nullptr, "https://h/?q"},
      {"https://h/a/.#f", nullptr, "https://h/a/#f"},
      {"foo://h/a/../b", nullptr, "foo://h/b"},
      // A path without host that would start with "//" keeps a "/." in front.
      {"web+demo:/.//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
      {"web+demo:/path/..//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
      {"web+demo:/a/..//", nullptr, "web+demo:/.//"},
  };
  check_rows(rows);
}

TEST(UrlParse, RelativeResolution) {
  const char* base = "https://example.com/a/b/c?q#f";
  const Row rows[] = {
      {"../x", base, "https://example.com/a/x"},
      {"./x", base, "https://example.com/a/b/x"},
      {"x", base, "https://example.com/a/b/x"},
      {".", base, "https://example.com/a/b/"},
      {"..", base, "https://example.com/a/"},
      {"../../../../../x", base, "https://example.com/x"},
      {"?q2", base, "https://example.com/a/b/c?q2"},
      {"?", base, "https://example.com/a/b/c?"},
      {"#g", base, "https://example.com/a/b/c?q#g"},
      {"#", base, "https://example.com/a/b/c?q#"},
      {"", base, "https://example.com/a/b/c?q"},
      {"//other.org/p", base, "https://other.org/p"},
      {"//other.org", base, "https://other.org/"},
      {"///other.org/p", base, "https://other.org/p"},
      {"//", base, "!host-missing"},
      {"/path", base, "https://example.com/path"},
      {"/a/./b/../c", base, "https://example.com/a/c"},
      {"%2e%2E/x", base, "https://example.com/a/x"},
      {"https:foo.html", "https://example.org/", "https://example.org/foo.html"},
      {"http:foo.html", "https://example.org/", "http://foo.html/"},
      {"https://other/x", base, "https://other/x"},
      {"foo:bar", base, "foo:bar"},
      {":23", "http://example.org/foo/bar", "http://example.org/foo/:23"},
      {"/:23", "http://example.org/foo/bar", "http://example.org/:23"},
      {"http::@c:29", "http://example.org/foo/bar", "http://example.org/foo/:@c:29"},
      // Credentials and port of the base carry over to path-relative references.
      {"x", "https://u:p@h:8443/a/b", "https://u:p@h:8443/a/x"},
      {"//h2/x", "https://u:p@h:8443/a/b", "https://h2/x"},
      // Non-special bases.
      {"../c", "foo://host/a/b", "foo://host/c"},
      {"//h2/x", "foo://host/a/b", "foo://h2/x"},
      {"?q", "foo://host/a/b", "foo://host/a/b?q"},
      {"x", "foo:/a/b", "foo:/a/x"},
      {"x", "foo://host", "foo://host/x"},
  };
  check_rows(rows);
}

TEST(UrlParse, BaseWithOpaquePath) {
  const Row rows[] = {
      {"y", "mailto:user@example.org", "!missing-scheme-non-relative-URL"},
      {"💩", "mailto:user@example.org", "!missing-scheme-non-relative-URL"},
      {"?q", "mailto:x", "!missing-scheme-non-relative-URL"},
      {"#frag", "mailto:x?q", "mailto:x?q#frag"},
      {"#frag", "data:text/plain,hi#old", "data:text/plain,hi#frag"},
      {"http://a/", "mailto:x", "http://a/"},
  };
  check_rows(rows);
}

TEST(UrlParse, OpaquePaths) {
  const Row rows[] = {
      {"mailto:user@example.org", nullptr, "mailto:user@example.org"},
      {"data:text/plain,hello world", nullptr, "data:text/plain,hello world"},
      {"data:,\xC3\xA9", nullptr, "data:,%C3%A9"},
      {"javascript:alert(1)", nullptr, "javascript:alert(1)"},
      {"javascript:void(0)?x#y", nullptr, "javascript:void(0)?x#y"},
      {"tel:+1-555-0100", nullptr, "tel:+1-555-0100"},
      {"urn:isbn:9780307476463", nullptr, "urn:isbn:9780307476463"},
      {"about:blank", nullptr, "about:blank"},
      {"about:blank#x", nullptr, "about:blank#x"},
      {"sc:\\../", nullptr, "sc:\\../"},
      {"a:\t foo.com", nullptr, "a: foo.com"},
      {"lolscheme:x x#x x", nullptr, "lolscheme:x x#x%20x"},
      // A space right before "?" or "#" is encoded so it survives a round trip.
      {"mailto:a ?c", nullptr, "mailto:a%20?c"},
      {"mailto:a b?c", nullptr, "mailto:a b?c"},
      {"mailto:a b #c", nullptr, "mailto:a b%20#c"},
      {"mailto:a b c", nullptr, "mailto:a b c"},
      {"javascript:a\x01"
       "b\x7f"
       "c",
       nullptr, "javascript:a%01b%7Fc"},
      {"mailto:", nullptr, "mailto:"},
  };
  check_rows(rows);
  const Url url = must_parse("mailto:user@example.org?subject=hi");
  EXPECT_TRUE(url.has_opaque_path());
  EXPECT_EQ(url_path(url), "user@example.org");
  EXPECT_EQ(url_query(url), "subject=hi");
  EXPECT_EQ(url_host(url), std::nullopt);
  EXPECT_TRUE(url.path_segments().empty());
}

TEST(UrlParse, NonSpecialUrlsWithHosts) {
  const Row rows[] = {
      {"foo://host/path", nullptr, "foo://host/path"},
      {"foo://HOST/P", nullptr, "foo://HOST/P"},
      {"git://github.com/whatwg/url.git", nullptr, "git://github.com/whatwg/url.git"},
      {"foo://", nullptr, "foo://"},
      {"foo:///x", nullptr, "foo:///x"},
      {"foo:/a/b", nullptr, "foo:/a/b"},
      {"foo://h/a b?c d#e f", nullptr, "foo://h/a%20b?c%20d#e%20f"},
      {"foo://ex%20ample/", nullptr, "foo://ex%20ample/"},
      {"foo://fa\xC3\x9F.example/", nullptr, "foo://fa%C3%9F.example/"},
      {"foo://[::1]:80/", nullptr, "foo://[::1]:80/"},
      {"foo://0x7f.1/", nullptr, "foo://0x7f.1/"},
      {"foo://exa[mple.org", nullptr, "!host-invalid-code-point"},
      {"foo://a<b/", nullptr, "!host-invalid-code-point"},
      {"foo://a^b/", nullptr, "!host-invalid-code-point"},
      {"foo://a|b/", nullptr, "!host-invalid-code-point"},
      {"non-special://test:@test/x", nullptr, "non-special://test@test/x"},
      {"sc://\x01\x7f/", nullptr, "sc://%01%7F/"},
      {"foo://h?q", nullptr, "foo://h?q"},
      {"foo://h#f", nullptr, "foo://h#f"},
  };
  check_rows(rows);

  const Url url = must_parse("foo://host/path/x?q#f");
  EXPECT_EQ(url.scheme(), "foo");
  EXPECT_EQ(url_host(url), "host");
  EXPECT_EQ(url_path(url), "/path/x");
  EXPECT_EQ(url_query(url), "q");
  EXPECT_EQ(url.fragment(), "f");
  ASSERT_TRUE(url.host().has_value());
  EXPECT_EQ(std::get<OpaqueHost>(*url.host()).text, "host");

  const Url empty_host = must_parse("foo:///x");
  ASSERT_TRUE(empty_host.host().has_value());
  EXPECT_TRUE(std::holds_alternative<EmptyHost>(*empty_host.host()));
  EXPECT_EQ(url_host(empty_host), "");

  const Url no_host = must_parse("foo:/x");
  EXPECT_FALSE(no_host.host().has_value());
  EXPECT_EQ(url_host(no_host), std::nullopt);
  EXPECT_FALSE(no_host.has_opaque_path());
}

TEST(UrlParse, FileUrls) {
  const Row rows[] = {
      {"file:///a/b", nullptr, "file:///a/b"},
      {"file:", nullptr, "file:///"},
      {"file:/x", nullptr, "file:///x"},
      {"file:x", nullptr, "file:///x"},
      {"file://localhost", nullptr, "file:///"},
      {"file://LOCALHOST/x", nullptr, "file:///x"},
      {"file://host/share/x", nullptr, "file://host/share/x"},
      {"file://HOST.Example/x", nullptr, "file://host.example/x"},
      {"file:\\\\server\\share", nullptr, "file://server/share"},
      {"file://127.1/x", nullptr, "file://127.0.0.1/x"},
      {"file://[::1]/x", nullptr, "file://[::1]/x"},
      {"file://exa mple/", nullptr, "!domain-to-ASCII"},
      {"file:///a/../..", nullptr, "file:///"},
      {"file:///a?q#f", nullptr, "file:///a?q#f"},
      // Windows drive letters.
      {"file:///C|/demo", nullptr, "file:///C:/demo"},
      {"file:c:/my-secret-folder", nullptr, "file:///c:/my-secret-folder"},
      {"file://c:", nullptr, "file:///c:"},
      {"file://C|/x", nullptr, "file:///C:/x"},
      {"file:///C:/../..", nullptr, "file:///C:/"},
      {"file:///C:/a/../../b", nullptr, "file:///C:/b"},
      {"file:///c:a", nullptr, "file:///c:a"},
      {"file:///x/C|/y", nullptr, "file:///x/C|/y"},
      {"file:/C|/", nullptr, "file:///C:/"},
      // Relative to file bases.
      {"..", "file:///C:/demo", "file:///C:/"},
      {"..", "file:///C:/", "file:///C:/"},
      {"/c:/path", "file:///c:/", "file:///c:/path"},
      {"/x", "file:///C:/demo", "file:///C:/x"},
      {"/x", "file:///a/b", "file:///x"},
      {"C|/x", "file:///a/b", "file:///C:/x"},
      {"C|", "file:///a/b", "file:///C:"},
      {"x", "file:///a/b", "file:///a/x"},
      {"?q", "file:///a/b?x", "file:///a/b?q"},
      {"#f", "file:///a/b?x", "file:///a/b?x#f"},
      {"", "file:///a/b?x#y", "file:///a/b?x"},
      {"//h/x", "file:///a/b", "file://h/x"},
      {"///x", "file://h/a/b", "file:///x"},
      {"/x", "file://h/a/b", "file://h/x"},
      {"file:..", "file:///a/b/c", "file:///a/"},
      {"file:x", "file:///a/b", "file:///a/x"},
      {"x", "file://host/share/y", "file://host/share/x"},
  };
  check_rows(rows);

  const Url url = must_parse("file:///C:/dir/file.txt");
  EXPECT_EQ(url_host(url), "");
  EXPECT_EQ(url_path(url), "/C:/dir/file.txt");
  EXPECT_EQ(url.path_segments(), (std::vector<std::string>{"C:", "dir", "file.txt"}));
}

TEST(UrlParse, FailuresNameTheirCause) {
  const Row rows[] = {
      {"https://exa%23mple.org", nullptr, "!domain-to-ASCII"},
      {"https://1.2.3.4.5/", nullptr, "!IPv4-too-many-parts"},
      {"https://test.42", nullptr, "!IPv4-non-numeric-part"},
      {"https://255.255.4000.1", nullptr, "!IPv4-out-of-range-part"},
      {"https://[::1", nullptr, "!IPv6-unclosed"},
      {"https://[:1]", nullptr, "!IPv6-invalid-compression"},
      {"https://[1:2:3:4:5:6:7:8:9]", nullptr, "!IPv6-too-many-pieces"},
      {"https://[1::1::1]", nullptr, "!IPv6-multiple-compression"},
      {"https://[1:2:3!:4]", nullptr, "!IPv6-invalid-code-point"},
      {"https://[1:2:3:]", nullptr, "!IPv6-invalid-code-point"},
      {"https://[1:2:3]", nullptr, "!IPv6-too-few-pieces"},
      {"https://[1:1:1:1:1:1:1:127.0.0.1]", nullptr, "!IPv4-in-IPv6-too-many-pieces"},
      {"https://[ffff::.0.0.1]", nullptr, "!IPv4-in-IPv6-invalid-code-point"},
      {"https://[ffff::127.0.0.4000]", nullptr, "!IPv4-in-IPv6-out-of-range-part"},
      {"https://[ffff::127.0.0]", nullptr, "!IPv4-in-IPv6-too-few-parts"},
      {"foo://exa[mple.org", nullptr, "!host-invalid-code-point"},
      {"https://example.org:70000", nullptr, "!port-out-of-range"},
      {"https://example.org:7z", nullptr, "!port-invalid"},
      {"https://#fragment", nullptr, "!host-missing"},
      {"example", nullptr, "!missing-scheme-non-relative-URL"},
  };
  check_rows(rows);
}

TEST(UrlRecord, Accessors) {
  const Url url = must_parse("https://u:p@Example.COM:8443/a/b%20c/?x=1&y#frag");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "u");
  EXPECT_EQ(url.password(), "p");
  EXPECT_EQ(url_host(url), "example.com");
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url_path(url), "/a/b%20c/");
  EXPECT_EQ(url.path_segments(), (std::vector<std::string>{"a", "b%20c", ""}));
  EXPECT_EQ(url_query(url), "x=1&y");
  EXPECT_EQ(url.query(), "x=1&y");
  EXPECT_EQ(url.fragment(), "frag");
  EXPECT_FALSE(url.has_opaque_path());
  EXPECT_EQ(url.text(), "https://u:p@example.com:8443/a/b%20c/?x=1&y#frag");

  const Url bare = must_parse("https://example.com");
  EXPECT_EQ(bare.port(), std::nullopt);
  EXPECT_EQ(url_path(bare), "/");
  EXPECT_EQ(url_query(bare), std::nullopt);
  EXPECT_EQ(bare.fragment(), std::nullopt);

  const Url empty_query = must_parse("https://example.com/?#");
  EXPECT_EQ(url_query(empty_query), "");
  EXPECT_EQ(empty_query.fragment(), "");
}

TEST(UrlRecord, EqualityIsOnTheSerialization) {
  EXPECT_EQ(must_parse("HTTPS://Example.com:443"), must_parse("https://example.com/"));
  EXPECT_EQ(must_parse("https://h/a/../b"), must_parse("https://h/b"));
  EXPECT_FALSE(must_parse("https://h/a") == must_parse("https://h/a#f"));
}

TEST(UrlRecord, JoinUrlIsParseWithBase) {
  const Url base = must_parse("https://example.com/dir/page");
  const Result<Url> joined = join_url("other?x#y", base);
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->text(), "https://example.com/dir/other?x#y");
  const Result<Url> absolute = join_url("mailto:x", base);
  ASSERT_TRUE(absolute.ok());
  EXPECT_EQ(absolute->text(), "mailto:x");
}

}  // namespace
}  // namespace quadrivia
