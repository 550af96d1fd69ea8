/*
 * Tests handle_menu_event, which maps a menu item id to an action on the focused window or on the
 * app, and open_new_window, which labels windows through a WindowCounter. Each fake window records
 * scripts, navigations, zooms and reloads. A window's focused field may be true, false or an
 * error, so the tests can see which window a command reached. Failures are reported as a single
 * line on standard error, captured with CapturedStderr.
 */
#include "windows/menu_commands.h"

#include <gtest/gtest.h>

#include "bridge/bridge_state_reset.h"
#include "fake/fake_platform.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"
#include "windows/zoom.h"

namespace quadrivia {
namespace {

class MenuCommands : public testing::Test {
 protected:
  MenuCommands() { reset_bridge_state_for_tests(); }
  ~MenuCommands() override { reset_bridge_state_for_tests(); }

  // Adds a window and marks it focused; tests that add several focused windows clear the flag on
  // the previous one first.
  std::shared_ptr<fake::FakeWindow> focused(const std::string& label) {
    auto window = app->add_window(label);
    window->focused = true;
    return window;
  }

  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
};

// The settings page follows the window's current address. When it is on the suite and the first
// path segment is exactly pro or app, the target is that area's impostazioni page: /pro/eventi/12
// goes to /pro/impostazioni and /app/pro/x to /app/impostazioni. Near misses such as /prova, /PRO
// or /x/pro go to the suite root. So do other origins, other schemes, unparsable text and a failed
// address query.
TEST_F(MenuCommands, SettingsPageFollowsTheAreaOfTheCurrentPath) {
  auto window = focused("settings-1");
  const std::vector<std::pair<std::string, std::string>> cases{
      {test::suite_address("/pro/eventi/12"), "/pro/impostazioni"},
      {test::suite_address("/pro"), "/pro/impostazioni"},
      {test::suite_address("/pro?x=1"), "/pro/impostazioni"},
      {test::suite_address("/pro/#frammento"), "/pro/impostazioni"},
      {test::suite_address("/app/"), "/app/impostazioni"},
      {test::suite_address("/app"), "/app/impostazioni"},
      {test::suite_address("/app/pro/x"), "/app/impostazioni"},
      {test::suite_address("/prova"), "/"},
      {test::suite_address("/apps"), "/"},
      {test::suite_address("/"), "/"},
      {test::suite_address("/PRO/x"), "/"},
      {test::suite_address("/x/pro/"), "/"},
      {"https://other.example/pro/x", "/"},
      {"quadrivia://localhost/index.html", "/"},
      {"about:blank", "/"},
      {"not an address", "/"},
  };
  for (const auto& [current, path] : cases) {
    // Cleared each round so that the check below sees exactly one navigation per event.
    window->navigations.clear();
    window->url = current;
    handle_menu_event(app, "menu-impostazioni");
    ASSERT_EQ(window->navigations.size(), 1u) << current;
    EXPECT_EQ(window->navigations[0], test::suite_address(path)) << current;
  }
  window->navigations.clear();
  window->url = Error{"web view gone"};
  handle_menu_event(app, "menu-impostazioni");
  ASSERT_EQ(window->navigations.size(), 1u);
  EXPECT_EQ(window->navigations[0], test::suite_address("/"));
}

// The window whose focus query fails is skipped rather than taken as focused, and the unfocused
// window gets nothing. Going forward runs a history script, while reloading uses the window's
// reload call.
TEST_F(MenuCommands, WindowCommandsActOnTheFocusedWindowOnly) {
  auto other = app->add_window("commands-0");
  auto broken = app->add_window("commands-1");
  broken->focused = Error{"no answer"};
  auto window = focused("commands-2");
  handle_menu_event(app, "vai-avanti");
  handle_menu_event(app, "vai-ricarica");
  EXPECT_EQ(window->scripts, std::vector<std::string>{"history.forward()"});
  EXPECT_EQ(window->reloads, 1);
  EXPECT_TRUE(other->scripts.empty());
  EXPECT_EQ(other->reloads, 0);
  EXPECT_EQ(broken->reloads, 0);
}

// With no focused window, every window command, unknown ids and the empty id are ignored with
// nothing written to standard error, and the window's zoom factor stays at 1.0.
TEST_F(MenuCommands, WithoutAFocusedWindowNothingHappensAndNothingIsSaid) {
  auto window = app->add_window("unfocused-1");
  auto broken = app->add_window("unfocused-2");
  broken->focused = Error{"no answer"};
  test::CapturedStderr err;
  for (const char* id : {"zoom-piu", "zoom-meno", "zoom-reale", "vai-avanti", "vai-indietro",
                         "vai-ricarica", "menu-impostazioni", "no-such-item", ""}) {
    handle_menu_event(app, id);
  }
  EXPECT_EQ(err.take(), "");
  for (const auto& w : {window, broken}) {
    EXPECT_TRUE(w->scripts.empty());
    EXPECT_TRUE(w->navigations.empty());
    EXPECT_TRUE(w->zooms.empty());
    EXPECT_EQ(w->reloads, 0);
  }
  EXPECT_EQ(zoom_map().factor("unfocused-1"), 1.0);
  // The commands that need no window still work.
  handle_menu_event(app, "menu-aggiornamenti");
  EXPECT_EQ(app->shown_dialogs.size(), 1u);
}

// Ids match exactly: a case change, a trailing space or a bare prefix matches no item.
TEST_F(MenuCommands, UnknownOrMiscasedIdsDoNothing) {
  auto window = focused("unknown-1");
  test::CapturedStderr err;
  for (const char* id : {"Zoom-piu", "zoom-piu ", "menu", "aiuto"}) handle_menu_event(app, id);
  EXPECT_EQ(err.take(), "");
  EXPECT_TRUE(window->zooms.empty());
  EXPECT_TRUE(app->shown_dialogs.empty());
  EXPECT_TRUE(app->built.empty());
}

// Each case makes one call on the focused window fail. The error must be logged as one line that
// names the item id and ends in that call's error text.
TEST_F(MenuCommands, FailuresOfTheFocusedWindowShareOneLineNamingTheItem) {
  struct Case {
    const char* id;
    void (*fail)(fake::FakeWindow&);
  };
  const std::vector<Case> cases{
      {"zoom-piu", [](fake::FakeWindow& w) { w.fail_zoom = Error{"zoom refused"}; }},
      {"zoom-meno", [](fake::FakeWindow& w) { w.fail_zoom = Error{"zoom refused"}; }},
      {"zoom-reale", [](fake::FakeWindow& w) { w.fail_zoom = Error{"zoom refused"}; }},
      {"vai-avanti", [](fake::FakeWindow& w) { w.fail_eval = Error{"eval refused"}; }},
      {"vai-indietro", [](fake::FakeWindow& w) { w.fail_eval = Error{"eval refused"}; }},
      {"vai-ricarica", [](fake::FakeWindow& w) { w.fail_reload = Error{"reload refused"}; }},
      {"menu-impostazioni",
       [](fake::FakeWindow& w) { w.fail_navigate = Error{"navigate refused"}; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto window = focused("failing-" + std::to_string(n++));
    c.fail(*window);
    // Takes whichever failure the case switched on, since each case sets only one.
    Error expected_error{};
    if (window->fail_zoom) expected_error = *window->fail_zoom;
    if (window->fail_eval) expected_error = *window->fail_eval;
    if (window->fail_reload) expected_error = *window->fail_reload;
    if (window->fail_navigate) expected_error = *window->fail_navigate;
    test::CapturedStderr err;
    handle_menu_event(app, c.id);
    EXPECT_EQ(err.take(), "[guscio] voce di menu \xC2\xAB" + std::string(c.id) +
                              "\xC2\xBB non riuscita: " + expected_error.text + "\n");
    // Unfocuses this window so the next round's new window is the only focused one.
    window->focused = false;
  }
}

// The updates item only shows a notice with the version and DOWNLOAD_PAGE_URL, and offers no
// custom buttons.
TEST_F(MenuCommands, UpdatesNoticeShowsVersionAndDownloadPage) {
  handle_menu_event(app, "menu-aggiornamenti");
  ASSERT_EQ(app->shown_dialogs.size(), 1u);
  const MessageDialog& dialog = app->shown_dialogs[0];
  EXPECT_EQ(dialog.title, "Aggiornamenti");
  EXPECT_EQ(dialog.text,
            "Questa versione di Quadrivia Suite (0.1.0) non si aggiorna da sola: la versione nuova "
            "si scarica da " +
                std::string(DOWNLOAD_PAGE_URL));
  EXPECT_FALSE(dialog.custom_buttons.has_value());
  // Any answer is accepted and changes nothing.
  app->answer_dialog(DialogAnswer{DialogAnswer::Kind::Cancel, ""});
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_TRUE(app->built.empty());
}

// Labels count from suite-2, and a failed build still uses up its number: after suite-2 and the
// failing suite-3, the next window is suite-4. The fake fails only the next build, so one error
// line is logged and suite-4 is built.
TEST_F(MenuCommands, NewWindowsAreNumberedInOneSequenceAndAFailureLosesItsNumber) {
  WindowCounter counter;
  const Url base = test::suite_base();
  test::CapturedStderr err;
  open_new_window(app, base, counter);
  app->fail_build = Error{"no display"};
  open_new_window(app, base, counter);
  open_new_window(app, base, counter);
  EXPECT_EQ(err.take(), "[guscio] non riesco ad aprire una nuova finestra: no display\n");
  ASSERT_EQ(app->built.size(), 3u);
  EXPECT_EQ(app->built[0].label, "suite-2");
  EXPECT_EQ(app->built[1].label, "suite-3");
  EXPECT_EQ(app->built[2].label, "suite-4");
  EXPECT_NE(app->find_window("suite-2"), std::nullopt);
  EXPECT_EQ(app->find_window("suite-3"), std::nullopt);
  EXPECT_NE(app->find_window("suite-4"), std::nullopt);

  // A menu window opens the base address itself, which ends in a slash, at 1280 x 800 with no
  // position and no centring, and carries only the three common scripts.
  const WindowBuilder& builder = app->built[0];
  ASSERT_TRUE(std::holds_alternative<Url>(builder.start));
  EXPECT_EQ(std::get<Url>(builder.start).text(), base.text());
  EXPECT_EQ(base.text().back(), '/');
  ASSERT_TRUE(builder.inner_size.has_value());
  EXPECT_EQ(builder.inner_size->width, 1280);
  EXPECT_EQ(builder.inner_size->height, 800);
  EXPECT_FALSE(builder.position.has_value());
  EXPECT_FALSE(builder.centered);
  EXPECT_FALSE(builder.maximized);
  EXPECT_EQ(builder.init_scripts.size(), 3u);
}

// Both calls here take no counter, so the menu and page requests draw from one process-wide
// counter. Earlier tests may already have advanced that counter, so only the lower bound of the
// first number and the steps of one are checked.
TEST_F(MenuCommands, MenuAndPagesDrawFromTheSameProcessWideCounter) {
  handle_menu_event(app, "menu-nuova-finestra");
  NewWindowRequest request{test::suite_base(), std::nullopt, std::nullopt, {}};
  NewWindowAnswer page = handle_new_window(app, test::suite_base(), std::move(request));
  handle_menu_event(app, "menu-nuova-finestra");
  ASSERT_EQ(app->built.size(), 3u);
  ASSERT_EQ(page.kind, NewWindowAnswer::Kind::Create);
  // Reads the number after the six-character prefix suite-.
  auto number = [](const std::string& label) { return std::stoull(label.substr(6)); };
  const auto first = number(app->built[0].label);
  EXPECT_EQ(app->built[0].label.substr(0, 6), "suite-");
  EXPECT_GE(first, 2u);
  EXPECT_EQ(number(app->built[1].label), first + 1);
  EXPECT_EQ(number(app->built[2].label), first + 2);
}

}  // namespace
}  // namespace quadrivia
