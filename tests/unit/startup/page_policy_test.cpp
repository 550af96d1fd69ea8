/*
 * Tests extend_connect_src, which adds the suite's base address to a context's page policy. A text
 * policy gets the address right after the first literal "connect-src 'self'". If there is none,
 * the trailing run of ';' and spaces is trimmed and "; connect-src 'self' <address>" is appended.
 * A directive map ends up as widened text, and a context without a policy keeps none.
 */
#include "startup/page_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "build_settings.h"
#include "startup/product.h"
#include "startup/shell_context.h"

namespace quadrivia {
namespace {

const std::string URL(QUADRIVIA_SUITE_URL);

ShellContext context_with(std::optional<PagePolicy> policy) {
  // The context starts from the built-in pages, and only its page policy is replaced.
  ShellContext context = build_context(LocalPages::built_in());
  context.config.page_policy = std::move(policy);
  return context;
}

std::optional<std::string> policy_after_widening(std::optional<PagePolicy> policy) {
  ShellContext context = context_with(std::move(policy));
  extend_connect_src(context);
  if (!context.config.page_policy) return std::nullopt;
  const auto* text = std::get_if<std::string>(&*context.config.page_policy);
  // A policy still held as a map yields a marker text that no expectation equals.
  if (text == nullptr) return "(still a directive map)";
  return *text;
}

TEST(ExtendConnectSrc, WidensTextPolicies) {
  const struct {
    const char* what;
    std::string policy;
    std::string expected;
  } cases[] = {
      {"the configured policy: only connect-src changes", std::string(CONFIGURED_CSP),
       "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
       "connect-src 'self' " +
           URL +
           "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
      {"a further source follows the base address", "connect-src 'self' https://api.example",
       "connect-src 'self' " + URL + " https://api.example"},
      {"directive at the very end", "default-src 'none'; connect-src 'self'",
       "default-src 'none'; connect-src 'self' " + URL},
      {"only the first occurrence", "connect-src 'self'; connect-src 'self'",
       "connect-src 'self' " + URL + "; connect-src 'self'"},
      {"a match inside a longer word counts", "xconnect-src 'self'x",
       "xconnect-src 'self' " + URL + "x"},
      {"no match, trailing \"; \" removed", "default-src 'self'; ",
       "default-src 'self'; connect-src 'self' " + URL},
      {"no match, a run of ';' and spaces removed", "default-src 'self' ; ;;  ",
       "default-src 'self'; connect-src 'self' " + URL},
      {"no match, a line feed stops the trimming", "default-src 'self';\n",
       "default-src 'self';\n; connect-src 'self' " + URL},
      {"no match, a tab stops the trimming", "default-src 'self'\t; ",
       "default-src 'self'\t; connect-src 'self' " + URL},
      {"empty policy", "", "; connect-src 'self' " + URL},
      {"only ';' and spaces", " ;; ; ", "; connect-src 'self' " + URL},
      {"first source not 'self'", "connect-src 'none'",
       "connect-src 'none'; connect-src 'self' " + URL},
      {"capitals are no match", "CONNECT-SRC 'SELF'",
       "CONNECT-SRC 'SELF'; connect-src 'self' " + URL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(policy_after_widening(PagePolicy(c.policy)), c.expected) << c.what;
  }
  // The configured policy's size is pinned, so the size check below counts only the insertion.
  EXPECT_EQ(std::string(CONFIGURED_CSP).size(), 177u);
  // The insertion adds one space plus the address: 177 + 1 + URL.size().
  EXPECT_EQ(policy_after_widening(PagePolicy(std::string(CONFIGURED_CSP)))->size(),
            177u + 1 + URL.size());
}

TEST(ExtendConnectSrc, DirectiveMapBecomesWidenedText) {
  PolicyDirectives directives = {{"default-src", {"'self'"}},
                                 {"connect-src", {"'self'", "wss://live.example"}}};
  // The expected text renders the existing connect-src first, then default-src, with the address
  // inserted after 'self' and before the further source.
  EXPECT_EQ(policy_after_widening(PagePolicy(directives)),
            "connect-src 'self' " + URL + " wss://live.example; default-src 'self'");

  PolicyDirectives without = {{"img-src", {"'self'", "data:"}}};
  // Without a connect-src, the directive is appended after the rendered map, as for text.
  EXPECT_EQ(policy_after_widening(PagePolicy(without)),
            "img-src 'self' data:; connect-src 'self' " + URL);
}

TEST(ExtendConnectSrc, ContextWithoutPolicyKeepsNone) {
  EXPECT_EQ(policy_after_widening(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quadrivia
