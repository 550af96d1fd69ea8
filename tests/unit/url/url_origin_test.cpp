// Origins of URLs (§4.7), their ASCII serialization and their equality.
#include <gtest/gtest.h>

#include <string>

#include "platform/url.h"
#include "unit/url/url_test_support.h"

namespace quadrivia {
namespace {

using url_test::must_parse;

std::string origin_of(const char* input) { return origin_text(url_origin(must_parse(input))); }

TEST(UrlOrigin, TupleOriginsOfSpecialSchemes) {
  EXPECT_EQ(origin_of("https://a.com/x?y#z"), "https://a.com");
  EXPECT_EQ(origin_of("https://a.com:443/x"), "https://a.com");
  EXPECT_EQ(origin_of("https://a.com:8443/x"), "https://a.com:8443");
  EXPECT_EQ(origin_of("http://a.com:80/"), "http://a.com");
  EXPECT_EQ(origin_of("http://a.com:443/"), "http://a.com:443");
  EXPECT_EQ(origin_of("ws://a.com/"), "ws://a.com");
  EXPECT_EQ(origin_of("wss://a.com:444/"), "wss://a.com:444");
  EXPECT_EQ(origin_of("ftp://a.com:21/"), "ftp://a.com");
  EXPECT_EQ(origin_of("https://user:pass@A.COM/"), "https://a.com");
  EXPECT_EQ(origin_of("https://[::1]:8080/"), "https://[::1]:8080");
  EXPECT_EQ(origin_of("http://127.1/"), "http://127.0.0.1");
  EXPECT_EQ(origin_of("https://m\xC3\xBCnchen.de/"), "https://xn--mnchen-3ya.de");

  const Origin origin = url_origin(must_parse("https://a.com:8443/"));
  EXPECT_FALSE(origin.opaque);
  EXPECT_EQ(origin.scheme, "https");
  EXPECT_EQ(origin.host, Host{DomainHost{"a.com"}});
  EXPECT_EQ(origin.port, 8443);
  EXPECT_EQ(url_origin(must_parse("https://a.com/")).port, std::nullopt);
}

TEST(UrlOrigin, OpaqueOrigins) {
  for (const char* input : {"file:///C:/x", "file://host/x", "about:blank", "data:text/plain,hi",
                            "mailto:a@b.c", "javascript:void(0)", "foo://host/x", "tel:+1"}) {
    const Origin origin = url_origin(must_parse(input));
    EXPECT_TRUE(origin.opaque) << input;
    EXPECT_EQ(origin_text(origin), "null") << input;
  }
}

TEST(UrlOrigin, BlobOriginsComeFromTheirPathUrl) {
  EXPECT_EQ(origin_of("blob:https://whatwg.org/d0360e2f-caee-469f-9a2f-87d5b0456f6f"),
            "https://whatwg.org");
  EXPECT_EQ(origin_of("blob:https://a.com/uuid"), "https://a.com");
  EXPECT_EQ(origin_of("blob:https://a.com:8443/uuid"), "https://a.com:8443");
  EXPECT_EQ(origin_of("blob:http://a.com:80/uuid?x#y"), "http://a.com");
  EXPECT_EQ(origin_of("BLOB:HTTPS://A.COM/uuid"), "https://a.com");
  // Only http(s) (and file, whose origin is opaque anyway) give their origin to a blob URL.
  EXPECT_EQ(origin_of("blob:ftp://a.com/uuid"), "null");
  EXPECT_EQ(origin_of("blob:ws://a.com/uuid"), "null");
  EXPECT_EQ(origin_of("blob:file:///x"), "null");
  EXPECT_EQ(origin_of("blob:blob:https://a.com/uuid"), "null");
  EXPECT_EQ(origin_of("blob:invalid"), "null");
  EXPECT_EQ(origin_of("blob:"), "null");
  EXPECT_EQ(origin_of("blob:https://exa mple/uuid"), "null");
  // The path of a blob URL with a host is not an absolute URL.
  EXPECT_EQ(origin_of("blob://a.com/https://b.com/"), "null");

  EXPECT_TRUE(url_origin(must_parse("blob:https://a.com/uuid")) ==
              url_origin(must_parse("https://a.com/other")));
  EXPECT_TRUE(url_origin(must_parse("blob:ftp://a.com/uuid")).opaque);
}

TEST(UrlOrigin, TupleEquality) {
  const Origin a = url_origin(must_parse("https://a.com/x"));
  EXPECT_TRUE(a == url_origin(must_parse("https://A.COM:443/y?z")));
  EXPECT_FALSE(a == url_origin(must_parse("http://a.com/x")));
  EXPECT_FALSE(a == url_origin(must_parse("https://a.com:8443/x")));
  EXPECT_FALSE(a == url_origin(must_parse("https://b.com/x")));
  EXPECT_FALSE(a == url_origin(must_parse("https://sub.a.com/x")));
  EXPECT_TRUE(url_origin(must_parse("http://127.1/")) ==
              url_origin(must_parse("http://0x7f.0.0.1/")));
  EXPECT_FALSE(url_origin(must_parse("http://127.0.0.1/")) ==
               url_origin(must_parse("http://localhost/")));
}

TEST(UrlOrigin, OpaqueOriginsEqualNothingElse) {
  const Url data = must_parse("data:text/plain,hi");
  const Origin first = url_origin(data);
  const Origin second = url_origin(data);
  EXPECT_TRUE(first.opaque);
  EXPECT_FALSE(first == second);
  EXPECT_FALSE(first == url_origin(must_parse("https://a.com/")));
  EXPECT_FALSE(url_origin(must_parse("https://a.com/")) == first);
  // A copy of one result is the same origin.
  const Origin copy = first;
  EXPECT_TRUE(copy == first);
  // A default-made Origin (opaque, no serial) equals nothing, not even another one.
  EXPECT_FALSE(Origin{} == Origin{});
  EXPECT_FALSE(Origin{} == first);
  // Tuple-looking fields do not matter once an origin is opaque.
  Origin forged = first;
  forged.opaque_serial = second.opaque_serial + 1000;
  EXPECT_FALSE(forged == first);
}

}  // namespace
}  // namespace quadrivia
