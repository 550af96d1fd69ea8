/*
 * Tests a per-label map that keeps each window's current and previous page, and the page-load
 * handler that records finished loads and sends the permission word to the page. The map is fed
 * through record, read through entry and cleared through forget. The handler tests go through
 * handle_page_load, previous_page and forget_page_entry on a fake window. A reload of the current
 * address leaves the previous page as it was, while any other address, even one differing only by
 * fragment or query, moves the current address into previous.
 */
#include "bridge/page_history.h"

#include <gtest/gtest.h>

#include "bridge/notification_permission.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using test::BridgeTest;
using test::parsed;

// Returns "(none)" both when the label has no entry and when its entry has no previous page, so
// this text alone cannot tell those two cases apart.
std::string previous_text(const PageMap& map, std::string_view label) {
  std::optional<PageEntry> entry = map.entry(label);
  return entry && entry->previous ? entry->previous->text() : "(none)";
}
// Uses a marker that differs from previous_text's, so a missing entry shows as its own failure
// text.
std::string current_text(const PageMap& map, std::string_view label) {
  std::optional<PageEntry> entry = map.entry(label);
  return entry ? entry->current.text() : "(no entry)";
}

// One step: the address recorded, then the previous and current texts expected right after it.
struct Load {
  const char* address;
  const char* previous;
  const char* current;
};

TEST(PageMap, Sequences) {
  PageMap map;
  const Load loads[] = {
      {"quadrivia://localhost/index.html", "(none)", "quadrivia://localhost/index.html"},
      {"https://suite.example.it/", "quadrivia://localhost/index.html",
       "https://suite.example.it/"},
      {"https://suite.example.it/b", "https://suite.example.it/", "https://suite.example.it/b"},
      {"https://suite.example.it/b", "https://suite.example.it/",
       "https://suite.example.it/b"},  // reload
      {"https://suite.example.it/", "https://suite.example.it/b", "https://suite.example.it/"},
      {"https://suite.example.it/#f", "https://suite.example.it/", "https://suite.example.it/#f"},
      {"https://suite.example.it/?q", "https://suite.example.it/#f", "https://suite.example.it/?q"},
  };
  // Each load is recorded in order and checked at once; the address goes into the failure message
  // so a failing row can be found. The fourth row records /b again while /b is current, and
  // previous stays at /, not /b; the "#f" and "?q" rows count as new pages.
  for (const Load& load : loads) {
    map.record("suite", parsed(load.address));
    EXPECT_EQ(previous_text(map, "suite"), load.previous) << load.address;
    EXPECT_EQ(current_text(map, "suite"), load.current) << load.address;
  }
}

TEST(PageMap, WindowsKeepTheirOwnEntriesUntilForgotten) {
  PageMap map;
  // Labels share no state: recording suite-2 between suite's two loads does not become suite's
  // previous page.
  map.record("suite", parsed("https://suite.example.it/a"));
  map.record("suite-2", parsed("https://suite.example.it/x"));
  map.record("suite", parsed("https://suite.example.it/b"));
  EXPECT_EQ(previous_text(map, "suite"), "https://suite.example.it/a");
  EXPECT_EQ(previous_text(map, "suite-2"), "(none)");

  // Forget removes only the named entry; forgetting an unknown label changes nothing else.
  map.forget("suite");
  map.forget("suite-7");  // nothing to forget
  EXPECT_FALSE(map.entry("suite"));
  EXPECT_EQ(current_text(map, "suite-2"), "https://suite.example.it/x");
}

class PageLoadTest : public BridgeTest {};

TEST_F(PageLoadTest, FinishedLoadsAreRecordedAndGetThePermissionWord) {
  auto window = app->add_window("suite");
  // A Started event neither records the page nor sends a script; only Finished does both.
  handle_page_load(window, parsed("https://suite.example.it/a"), PageLoadEvent::Started);
  EXPECT_FALSE(page_map().entry("suite"));
  EXPECT_TRUE(window->scripts.empty());

  handle_page_load(window, parsed("https://suite.example.it/a"), PageLoadEvent::Finished);
  handle_page_load(window, parsed("https://suite.example.it/b"), PageLoadEvent::Finished);
  EXPECT_EQ(previous_page("suite")->text(), "https://suite.example.it/a");

  // Each finished load, the reload included, sends one script with the word current at that
  // moment, so the first two carry 'default' and the third carries 'denied'.
  permission_state().store(NotificationPermission::Denied);
  handle_page_load(window, parsed("https://suite.example.it/b"),
                   PageLoadEvent::Finished);  // reload
  EXPECT_EQ(previous_page("suite")->text(), "https://suite.example.it/a");
  // Each call is guarded by a check of the function, so a page that does not define it ignores the
  // script.
  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{
                "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('default')",
                "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('default')",
                "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('denied')"}));

  forget_page_entry("suite");
  EXPECT_FALSE(previous_page("suite"));
}

TEST_F(PageLoadTest, AClosingWindowStillGetsItsPageRecorded) {
  auto window = app->add_window("suite");
  // fail_eval makes script evaluation fail, as for a closing window; the load must still be
  // recorded and nothing written to stderr.
  window->fail_eval = Error{"closing"};
  test::StderrCapture err;
  handle_page_load(window, parsed("https://suite.example.it/a"), PageLoadEvent::Finished);
  EXPECT_EQ(err.text(), "");
  EXPECT_TRUE(page_map().entry("suite"));
}

}  // namespace
}  // namespace quadrivia
