#include "bridge/scripts/page_scripts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace quadrivia {
namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Upper-case words between double underscores; the scripts' own names are not upper case.
bool has_placeholder(const std::string& text) {
  static const std::regex placeholder("__[A-Z][A-Z_]*__");
  return std::regex_search(text, placeholder);
}

struct Filled {
  const char* name;
  std::string text;
};

std::vector<Filled> all_scripts(std::string_view origin, std::string_view word) {
  return {{"overlay", connection_overlay_script(origin)},
          {"notification", notification_polyfill_script(origin, word)},
          {"print", print_override_script(origin)}};
}

TEST(PageScripts, EveryPlaceholderIsFilledAndTheOriginGuardsEachScript) {
  for (const char* origin :
       {"https://suite.example", "http://127.0.0.1:8765", "https://xn--qdrivia-xya.example:8443"}) {
    for (const auto& script : all_scripts(origin, "default")) {
      SCOPED_TRACE(std::string(script.name) + " " + origin);
      EXPECT_FALSE(has_placeholder(script.text));
      // The origin stands in a single-quoted string, compared with the page's own.
      EXPECT_TRUE(contains(script.text, "location.origin !== '" + std::string(origin) + "'"));
    }
  }
}

TEST(PageScripts, NotificationReplacementCarriesWordPathsAndLimits) {
  for (const char* word : {"default", "granted", "denied"}) {
    SCOPED_TRACE(word);
    const std::string text = notification_polyfill_script("https://suite.example", word);
    EXPECT_TRUE(contains(text, "permesso = '" + std::string(word) + "';"));
    EXPECT_TRUE(contains(text, "'/.quadrivia-guscio/notifica'"));
    EXPECT_TRUE(contains(text, "'/.quadrivia-guscio/notifiche-permesso'"));
    // The limits stand as bare numbers.
    EXPECT_TRUE(contains(text, "taglia(titolo, 120)"));
    EXPECT_TRUE(contains(text, "taglia(testo, 300)"));
  }
}

TEST(PageScripts, PrintReplacementLoadsThePrintPath) {
  const std::string text = print_override_script("https://suite.example");
  EXPECT_TRUE(contains(text, "'/.quadrivia-guscio/stampa' + '?' + Date.now()"));
}

// Each step works on the result of the one before: a value inserted early goes through the
// later steps, a value inserted late is never looked at by the earlier ones.
TEST(PageScripts, PlaceholdersAreFilledInTableOrder) {
  const std::string early =
      notification_polyfill_script("https://a__MAX_TITOLO__b.example", "default");
  EXPECT_TRUE(contains(early, "'https://a120b.example'"));
  EXPECT_FALSE(has_placeholder(early));

  const std::string late = notification_polyfill_script("https://suite.example", "__ORIGINE__");
  EXPECT_TRUE(contains(late, "permesso = '__ORIGINE__';"));
  EXPECT_TRUE(contains(late, "location.origin !== 'https://suite.example'"));

  const std::string print = print_override_script("https://x__PERCORSO_STAMPA__");
  EXPECT_TRUE(contains(print, "'https://x/.quadrivia-guscio/stampa'"));
}

// A value that contains its own placeholder is inserted once; the search does not run into it
// again (which would never end).
TEST(PageScripts, AValueHoldingItsOwnPlaceholderIsInsertedOnce) {
  for (const auto& script : all_scripts("https://__ORIGINE__", "__PERMESSO__")) {
    SCOPED_TRACE(script.name);
    EXPECT_TRUE(contains(script.text, "location.origin !== 'https://__ORIGINE__'"));
  }
  EXPECT_TRUE(contains(notification_polyfill_script("https://s.example", "__PERMESSO__"),
                       "permesso = '__PERMESSO__';"));
}

}  // namespace
}  // namespace quadrivia
