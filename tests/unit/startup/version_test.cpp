/*
 * Checks parse_version and version_text together. Each accepted text must split into major, minor,
 * patch, pre-release and build parts and print back unchanged, and each near miss must be refused.
 */
#include "platform/version.h"

#include <gtest/gtest.h>

namespace quadrivia {
namespace {

TEST(Version, ParsesAndPrintsSemanticVersions) {
  const struct {
    const char* text;
    Version expected;
  } cases[] = {
      {"0.1.0", {0, 1, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0+build.007", {1, 0, 0, "", "build.007"}},
      {"1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, "rc.1", "exp.sha.5114f85"}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    Result<Version> parsed = parse_version(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    EXPECT_EQ(version_text(*parsed), c.text);
  }
}

TEST(Version, RefusesWhatIsNotASemanticVersion) {
  // Leading zeros are refused in numeric identifiers, as in 01.1.0 and 1.0.0-01, though build.007
  // above is kept. 18446744073709551616 is one past the 2^64-1 accepted above.
  for (const char* text : {"", "0.1", "0.1.0.0", "01.1.0", "0.01.0", "1.0.0-", "1.0.0+", "1.0.0-01",
                           "1.0.0-a..b", "1.0.0-é", "v1.0.0", " 1.0.0", "1.0.0 ", "1.-1.0",
                           "18446744073709551616.0.0", "1..0", "a.b.c"}) {
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace quadrivia
