/*
 * Tests build_suite_window, which fills a WindowBuilder with the suite title, a 900 x 600 minimum
 * size, the four web-view hooks and three init scripts for the base's origin. It also tests
 * handle_new_window, which decides whether a page's request for a new window becomes a suite
 * window or is denied. The hooks are exercised by building through the fake app and calling them
 * directly. NewWindowPolicy passes its own WindowCounter, so labels start at suite-2 in every
 * test.
 */
#include "windows/window_builder.h"

#include <gtest/gtest.h>

#include "bridge/bridge_state_reset.h"
#include "bridge/notification_permission.h"
#include "bridge/page_history.h"
#include "bridge/scripts/page_scripts.h"
#include "fake/fake_platform.h"
#include "unit/windows/windows_test_support.h"
#include "windows/new_window.h"

namespace quadrivia {
namespace {

class BuildSuiteWindow : public testing::Test {
 protected:
  BuildSuiteWindow() { reset_bridge_state_for_tests(); }
  ~BuildSuiteWindow() override { reset_bridge_state_for_tests(); }

  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
};

TEST_F(BuildSuiteWindow, CarriesTitleMinimumSizeHooksAndTheThreeScriptsInOrder) {
  // A path and a port that is not the scheme's default: the origin keeps the port only.
  const Url base = test::parse_or_die("https://suite.example:8443/area/");
  // The builder sets no size, position, centring or maximizing; callers add the placement they
  // need.
  WindowBuilder builder = build_suite_window(app, "suite-9", base, base);
  EXPECT_EQ(builder.label, "suite-9");
  EXPECT_EQ(builder.title, "Quadrivia Suite");
  ASSERT_TRUE(builder.min_inner_size.has_value());
  EXPECT_EQ(builder.min_inner_size->width, 900);
  EXPECT_EQ(builder.min_inner_size->height, 600);
  EXPECT_TRUE(builder.drag_drop_to_page);
  EXPECT_FALSE(builder.inner_size || builder.position || builder.maximized || builder.centered);
  EXPECT_TRUE(builder.hooks.navigation && builder.hooks.new_window && builder.hooks.download &&
              builder.hooks.page_load);

  // The origin is scheme, host and non-default port with no path or trailing slash. Each script
  // must carry it quoted and have no __ORIGINE__ left in it.
  const std::string origin = "https://suite.example:8443";
  ASSERT_EQ(builder.init_scripts.size(), 3u);
  EXPECT_EQ(builder.init_scripts[0], connection_overlay_script(origin));
  EXPECT_EQ(builder.init_scripts[1], notification_polyfill_script(origin, "default"));
  EXPECT_EQ(builder.init_scripts[2], print_override_script(origin));
  for (const std::string& script : builder.init_scripts) {
    EXPECT_NE(script.find("'https://suite.example:8443'"), std::string::npos);
    EXPECT_EQ(script.find("__ORIGINE__"), std::string::npos);
    EXPECT_EQ(script.find("suite.example:8443/"), std::string::npos);
  }
}

// The permission word is read from permission_state() when the window is built, so windows built
// before and after a change carry different words.
TEST_F(BuildSuiteWindow, BakesInThePermissionWordCurrentWhenBuilt) {
  const Url base = test::parse_or_die("https://suite.example");
  permission_state().store(NotificationPermission::Granted);
  WindowBuilder granted = build_suite_window(app, "suite-10", base, base);
  EXPECT_EQ(granted.init_scripts[1],
            notification_polyfill_script("https://suite.example", "granted"));
  permission_state().store(NotificationPermission::Denied);
  WindowBuilder denied = build_suite_window(app, "suite-11", base, base);
  EXPECT_EQ(denied.init_scripts[1],
            notification_polyfill_script("https://suite.example", "denied"));
}

// The hooks keep the base and label they were built with. The navigation hook allows a suite
// address and refuses a data: address. Page loads are recorded under suite-12, so after two
// finished loads the previous page is the first.
TEST_F(BuildSuiteWindow, HooksWorkOnTheirOwnBaseAndLabel) {
  const Url base = test::parse_or_die("https://suite.example");
  Result<Window> built = app->build_window(build_suite_window(app, "suite-12", base, base));
  ASSERT_TRUE(built.ok());
  auto window = app->window("suite-12");
  const WebViewHooks& hooks = window->builder.hooks;
  EXPECT_TRUE(hooks.navigation(test::parse_or_die("https://suite.example/pro/")));
  {
    // Captures standard error around the refused navigation so its output stays out of the test
    // log.
    test::CapturedStderr err;
    EXPECT_FALSE(hooks.navigation(test::parse_or_die("data:text/html,x")));
  }
  // The page-load hook records under this window's label.
  hooks.page_load(built.value(), test::parse_or_die("https://suite.example/a"),
                  PageLoadEvent::Finished);
  hooks.page_load(built.value(), test::parse_or_die("https://suite.example/b"),
                  PageLoadEvent::Finished);
  EXPECT_EQ(previous_page("suite-12")->text(), "https://suite.example/a");
}

// The hooks must not hold the app strongly: once the test drops its shared_ptr, the weak pointer
// expires.
TEST_F(BuildSuiteWindow, AWindowsHooksDoNotKeepTheApplicationAlive) {
  std::weak_ptr<fake::FakeApp> weak = app;
  const Url base = test::parse_or_die("https://suite.example");
  ASSERT_TRUE(app->build_window(build_suite_window(app, "suite-13", base, base)).ok());
  app.reset();
  EXPECT_TRUE(weak.expired());
}

class NewWindowPolicy : public BuildSuiteWindow {
 protected:
  // Each request carries an opener with native id 7 and has no size or position unless a test sets
  // them.
  NewWindowRequest request(std::string_view address) {
    NewWindowRequest r{test::parse_or_die(address), std::nullopt, std::nullopt,
                       OpenerConfiguration{std::make_shared<NativeOpener>(7)}};
    return r;
  }
  Url base = test::parse_or_die("https://suite.example");
  WindowCounter counter;
};

// A suite address opens a window on about:blank, not on the requested address. The window takes
// the page's size and position, keeps the opener and the suite's minimum size, and gets no
// base_address_script.
TEST_F(NewWindowPolicy, SameOriginOpensASuiteWindowWithTheRequestedPlace) {
  NewWindowRequest r = request("https://suite.example/pro/report");
  r.size = LogicalSize{1000, 700};
  r.position = LogicalPosition{40, 50};
  NewWindowAnswer answer = handle_new_window(app, base, std::move(r), counter);
  ASSERT_EQ(answer.kind, NewWindowAnswer::Kind::Create);
  ASSERT_TRUE(answer.window);
  EXPECT_EQ(answer.window->label(), "suite-2");
  const WindowBuilder& builder = app->built.back();
  ASSERT_TRUE(std::holds_alternative<Url>(builder.start));
  EXPECT_EQ(std::get<Url>(builder.start).text(), "about:blank");
  ASSERT_TRUE(builder.inner_size && builder.position);
  EXPECT_EQ(builder.inner_size->width, 1000);
  EXPECT_EQ(builder.inner_size->height, 700);
  EXPECT_EQ(builder.position->x, 40);
  EXPECT_EQ(builder.position->y, 50);
  EXPECT_EQ(builder.min_inner_size->width, 900);
  ASSERT_TRUE(builder.opener.has_value());
  EXPECT_EQ(builder.opener->native->id, 7);
  EXPECT_EQ(builder.title, "Quadrivia Suite");
  EXPECT_EQ(builder.init_scripts.size(), 3u);  // no base_address_script
}

TEST_F(NewWindowPolicy, WithoutSizeOrPositionLeavesThemUnset) {
  NewWindowAnswer answer = handle_new_window(app, base, request("https://suite.example/"), counter);
  ASSERT_EQ(answer.kind, NewWindowAnswer::Kind::Create);
  EXPECT_FALSE(app->built.back().inner_size.has_value());
  EXPECT_FALSE(app->built.back().position.has_value());
}

// A blob address is judged by the origin inside it.
TEST_F(NewWindowPolicy, BlobOfTheSuitesOriginOpensToo) {
  NewWindowAnswer answer = handle_new_window(
      app, base, request("blob:https://suite.example/0b5a0f3c-6d1e-4c44-9a43-5f3e0e0c0a11"),
      counter);
  EXPECT_EQ(answer.kind, NewWindowAnswer::Kind::Create);
}

// Other schemes are denied even on the suite's host. Each denial writes nothing and builds
// nothing, and it draws no label: the counter's next label is still suite-2.
TEST_F(NewWindowPolicy, NonSuiteAddressesAreDeniedSilentlyAndUseNoNumber) {
  test::CapturedStderr err;
  for (const char* address : {"about:blank", "about:srcdoc", "quadrivia://localhost/index.html",
                              "data:text/html,hi", "javascript:alert(1)", "file:///etc/passwd",
                              "blob:https://other.example/x", "ftp://suite.example/"}) {
    NewWindowAnswer answer = handle_new_window(app, base, request(address), counter);
    EXPECT_EQ(answer.kind, NewWindowAnswer::Kind::Deny) << address;
  }
  EXPECT_EQ(err.take(), "");
  EXPECT_TRUE(app->built.empty());
  EXPECT_EQ(counter.next_label(), "suite-2");
}

// A failed build is denied with one log line and uses up suite-2, so the next request gets
// suite-3.
TEST_F(NewWindowPolicy, AFailedBuildIsDeniedWithItsLineAndLosesItsNumber) {
  app->fail_build = Error{"no display"};
  test::CapturedStderr err;
  NewWindowAnswer failed = handle_new_window(app, base, request("https://suite.example/"), counter);
  EXPECT_EQ(failed.kind, NewWindowAnswer::Kind::Deny);
  EXPECT_EQ(err.take(), "[guscio] non riesco ad aprire la finestra: no display\n");
  NewWindowAnswer next = handle_new_window(app, base, request("https://suite.example/"), counter);
  ASSERT_EQ(next.kind, NewWindowAnswer::Kind::Create);
  EXPECT_EQ(next.window->label(), "suite-3");
}

}  // namespace
}  // namespace quadrivia
