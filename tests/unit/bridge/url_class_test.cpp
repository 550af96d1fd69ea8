/*
 * Tests classify_url, which sorts an address against the suite's base address into same origin,
 * external, refused, blank frame or local page. Web addresses compare by scheme, host and port,
 * after the parser has folded case, filled in default ports and put hosts into one form. A blob
 * address is judged by the origin written in its path. About addresses and built-in pages match
 * only exact forms, mail and telephone addresses are always external, and every other scheme is
 * refused.
 */
#include "bridge/url_class.h"

#include <gtest/gtest.h>

#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using test::parsed;

struct ClassCase {
  const char* address;
  UrlClass expected;
};

// The base is parsed once and each case is classified against it; a failure names both the address
// and the base.
void expect_classes(std::string_view base_text, std::initializer_list<ClassCase> cases) {
  const Url base = parsed(base_text);
  for (const ClassCase& c : cases) {
    EXPECT_EQ(classify_url(parsed(c.address), base), c.expected)
        << c.address << " against " << base_text;
  }
}

TEST(ClassifyUrl, WebAddressesAgainstTheSuitesOrigin) {
  // Port 443 on https is the same as no port, case in the scheme and host does not count, and user
  // info is ignored. A different port, scheme or subdomain, a host that only starts with the
  // suite's name, or a punycode look-alike host is external.
  expect_classes("https://suite.example.it",
                 {
                     {"https://suite.example.it/", UrlClass::SameOrigin},
                     {"https://suite.example.it/a/b?x=1#frag", UrlClass::SameOrigin},
                     {"https://suite.example.it:443/", UrlClass::SameOrigin},
                     {"HTTPS://SUITE.Example.IT/Percorso", UrlClass::SameOrigin},
                     {"https://suite.example.it:8443/", UrlClass::External},
                     {"http://suite.example.it/", UrlClass::External},
                     {"http://suite.example.it:443/", UrlClass::External},
                     {"https://mail.suite.example.it/", UrlClass::External},
                     {"https://example.it/", UrlClass::External},
                     {"https://suite.example.it.evil.com/", UrlClass::External},
                     {"https://user:pw@suite.example.it/", UrlClass::SameOrigin},
                     {"https://xn--sut-dma.example.it/", UrlClass::External},
                 });
}

TEST(ClassifyUrl, LoopbackBaseWithItsPort) {
  expect_classes("http://127.0.0.1:8765",
                 {
                     {"http://127.0.0.1:8765/x", UrlClass::SameOrigin},
                     {"http://127.0.0.1:8766/x", UrlClass::External},
                     {"http://127.0.0.1/x", UrlClass::External},
                     {"http://localhost:8765/x", UrlClass::External},
                     {"https://127.0.0.1:8765/x", UrlClass::External},
                     {"http://0x7f.0.0.1:8765/", UrlClass::SameOrigin},  // the same IPv4 host
                 });
}

TEST(ClassifyUrl, BlobsTakeTheOriginWrittenInTheirPath) {
  // A blob with a different inner origin is refused rather than external. An inner address that
  // cannot be parsed, is empty, or has a non-web scheme is refused too.
  expect_classes("https://suite.example.it",
                 {
                     {"blob:https://suite.example.it/0b7a-11", UrlClass::SameOrigin},
                     {"blob:https://suite.example.it:443/0b7a", UrlClass::SameOrigin},
                     {"blob:https://other.example.it/0b7a", UrlClass::Refused},
                     {"blob:http://suite.example.it/0b7a", UrlClass::Refused},
                     {"blob:not an address", UrlClass::Refused},
                     {"blob:", UrlClass::Refused},
                     {"blob:ftp://suite.example.it/x", UrlClass::Refused},
                 });
}

TEST(ClassifyUrl, BlankFramesOnlyExactly) {
  // Only about:blank and about:srcdoc with nothing after them pass. The scheme may be upper case
  // but the rest is compared as written, so about:BLANK is refused, as is any query or fragment,
  // even an empty one.
  expect_classes("https://suite.example.it", {
                                                 {"about:blank", UrlClass::BlankFrame},
                                                 {"about:srcdoc", UrlClass::BlankFrame},
                                                 {"ABOUT:blank", UrlClass::BlankFrame},
                                                 {"about:blank#top", UrlClass::Refused},
                                                 {"about:blank?x", UrlClass::Refused},
                                                 {"about:srcdoc#", UrlClass::Refused},
                                                 {"about:config", UrlClass::Refused},
                                                 {"about:BLANK", UrlClass::Refused},
                                             });
}

TEST(ClassifyUrl, BuiltInPagesOnlyOnLowerCaseLocalhost) {
  // The scheme may be upper case but the host must be exactly lower-case localhost, and the path
  // may be empty. A missing host, the form without slashes, or a scheme with extra characters is
  // refused.
  expect_classes("https://suite.example.it",
                 {
                     {"quadrivia://localhost/index.html", UrlClass::LocalPage},
                     {"quadrivia://localhost/", UrlClass::LocalPage},
                     {"quadrivia://localhost", UrlClass::LocalPage},
                     {"QUADRIVIA://localhost/index.html", UrlClass::LocalPage},
                     {"quadrivia://LOCALHOST/index.html", UrlClass::Refused},
                     {"quadrivia://Localhost/index.html", UrlClass::Refused},
                     {"quadrivia://other/index.html", UrlClass::Refused},
                     {"quadrivia:///index.html", UrlClass::Refused},
                     {"quadrivia:index.html", UrlClass::Refused},
                     {"quadrivia-x://localhost/", UrlClass::Refused},
                 });
}

TEST(ClassifyUrl, MailAndTelephoneAreExternalWhateverTheyHold) {
  // Any mailto or tel address is external whatever it holds, even nothing; schemes that only begin
  // with those names are refused.
  expect_classes("https://suite.example.it", {
                                                 {"mailto:a@b.it", UrlClass::External},
                                                 {"MAILTO:a@b.it?subject=x", UrlClass::External},
                                                 {"mailto:", UrlClass::External},
                                                 {"tel:+390612345", UrlClass::External},
                                                 {"tel:;;;", UrlClass::External},
                                                 {"mailtox:a@b.it", UrlClass::Refused},
                                                 {"tele:123", UrlClass::Refused},
                                             });
}

TEST(ClassifyUrl, EveryOtherSchemeIsRefused) {
  // Schemes close to web ones, such as ws, wss and ftp, are refused even on the suite's own host.
  expect_classes("https://suite.example.it",
                 {
                     {"data:text/html,<b>x</b>", UrlClass::Refused},
                     {"file:///etc/passwd", UrlClass::Refused},
                     {"ftp://suite.example.it/", UrlClass::Refused},
                     {"ws://suite.example.it/", UrlClass::Refused},
                     {"wss://suite.example.it/", UrlClass::Refused},
                     {"javascript:alert(1)", UrlClass::Refused},
                     {"httpx://suite.example.it/", UrlClass::Refused},
                     {"https+x://suite.example.it/", UrlClass::Refused},
                     {"view-source:https://suite.example.it/", UrlClass::Refused},
                 });
}

}  // namespace
}  // namespace quadrivia
