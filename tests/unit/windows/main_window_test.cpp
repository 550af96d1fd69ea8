/*
 * Tests placement_visible, which decides whether a saved window geometry still shows on the
 * connected monitors, and setup_main_window, which reads the saved placement from finestra.txt in
 * the data directory and builds the "suite" window on the built-in start page. When the saved
 * placement is unusable, setup falls back to a centred 1280 x 800 window. The fake app records
 * every WindowBuilder it is given in built, so each test inspects the last one.
 */
#include "windows/main_window.h"

#include <gtest/gtest.h>

#include "bridge/bridge_state_reset.h"
#include "bridge/notification_permission.h"
#include "bridge/scripts/page_scripts.h"
#include "fake/fake_platform.h"
#include "unit/startup/temp_dir.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"

namespace quadrivia {
namespace {

// Takes a physical origin and a physical size; the scale factor turns them into logical units when
// visibility is checked, as the scale-2 cases show.
Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                double scale = 1.0) {
  return Monitor{PhysicalSize{width, height}, PhysicalPosition{x, y}, scale};
}

WindowGeometry at(double x, double y) { return WindowGeometry{x, y, 1280, 800, false}; }

// The probe point sits 80 to the right of and 12 below the window's top-left corner, so at(-70, 0)
// probes x = 10. A screen contains the probe on its left and top edges but not on its right and
// bottom edges. On a 1920 x 1080 screen, x = 1919 is inside and x = 1920 is not.
TEST(PlacementVisible, ProbePointMustLieOnAScreen) {
  const std::vector<Monitor> one{monitor(0, 0, 1920, 1080)};
  struct Case {
    WindowGeometry geometry;
    std::vector<Monitor> monitors;
    bool visible;
    const char* why;
  };
  // In the gap case the first monitor ends at logical x 1440, while the second starts at its
  // physical x 2880 taken at scale 1, so a probe at 1580 lies on neither. At 2900 the probe lands
  // at 2980, inside the second monitor. A zero or negative scale makes a monitor count as no
  // screen at all.
  const std::vector<Case> cases{
      {at(-70, 0), one, true, "probe at x = 10"},
      {at(-80, 0), one, true, "probe on the left edge"},
      {at(-81, 0), one, false, "probe left of the screen"},
      {at(0, -12), one, true, "probe on the top edge"},
      {at(0, -13), one, false, "probe above the screen"},
      {at(1920 - 81, 0), one, true, "probe one pixel inside the right edge"},
      {at(1920 - 80, 0), one, false, "probe on the right edge"},
      {at(0, 1080 - 13), one, true, "probe one pixel inside the bottom edge"},
      {at(0, 1080 - 12), one, false, "probe on the bottom edge"},
      // 2880 x 1800 physical at scale 2 covers (0, 0) to (1440, 900) logical.
      {at(1440 - 81, 900 - 13), {monitor(0, 0, 2880, 1800, 2.0)}, true, "scale 2 inside"},
      {at(1440 - 80, 0), {monitor(0, 0, 2880, 1800, 2.0)}, false, "scale 2 right edge"},
      {at(0, 900 - 12), {monitor(0, 0, 2880, 1800, 2.0)}, false, "scale 2 bottom edge"},
      // Each monitor is converted with its own scale factor.
      {at(1500, 100),
       {monitor(0, 0, 2880, 1800, 2.0), monitor(2880, 0, 1920, 1080, 1.0)},
       false,
       "gap between a scaled monitor and the next one's physical origin"},
      {at(2900, 100),
       {monitor(0, 0, 2880, 1800, 2.0), monitor(2880, 0, 1920, 1080, 1.0)},
       true,
       "second monitor"},
      {at(2000, 100), one, false, "second monitor no longer connected"},
      {at(-1500, 100),
       {monitor(-1920, 0, 1920, 1080), monitor(0, 0, 1920, 1080)},
       true,
       "monitor left of the main one"},
      {at(0, 0), {}, false, "no monitors"},
      {at(0, 0), {monitor(0, 0, 1920, 1080, 0.0)}, false, "scale factor 0"},
      {at(0, 0), {monitor(0, 0, 1920, 1080, -1.0)}, false, "negative scale factor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placement_visible(c.geometry, c.monitors), c.visible) << c.why;
  }
}

// Each test gets a fresh temporary data directory and one 1920 x 1080 monitor, against which saved
// placements are judged unless a case replaces the list.
class SetupMainWindow : public testing::Test {
 protected:
  SetupMainWindow() {
    reset_bridge_state_for_tests();
    app->data_dir = dir.path();
    app->monitors = std::vector<Monitor>{monitor(0, 0, 1920, 1080)};
  }
  ~SetupMainWindow() override { reset_bridge_state_for_tests(); }

  // Expects setup to succeed and returns the last builder the fake app recorded, which is the main
  // window's.
  const WindowBuilder& setup() {
    Status status = setup_main_window(app, base);
    EXPECT_TRUE(status.ok());
    return app->built.back();
  }
  // This is the fallback every unusable placement must produce: the window is sized but left to be
  // centred, so no position is set.
  void expect_default_placement(const WindowBuilder& builder) {
    ASSERT_TRUE(builder.inner_size.has_value());
    EXPECT_EQ(builder.inner_size->width, 1280);
    EXPECT_EQ(builder.inner_size->height, 800);
    EXPECT_TRUE(builder.centered);
    EXPECT_FALSE(builder.position.has_value());
    EXPECT_FALSE(builder.maximized);
  }

  test::TempDir dir;
  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
  Url base = test::parse_or_die("https://suite.example");
};

// On first start there is no finestra.txt, so the default placement is used and the window opens
// the built-in index.html rather than the base address.
TEST_F(SetupMainWindow, FirstStartIsDefaultSizeCentredOnTheStartPage) {
  const WindowBuilder& builder = setup();
  EXPECT_EQ(builder.label, "suite");
  ASSERT_TRUE(std::holds_alternative<BuiltInPage>(builder.start));
  EXPECT_EQ(std::get<BuiltInPage>(builder.start).name, "index.html");
  expect_default_placement(builder);
  EXPECT_NE(app->find_window("suite"), std::nullopt);
}

// Only the main window gets base_address_script; windows opened later carry just the first three
// scripts.
TEST_F(SetupMainWindow, AddsTheBaseAddressScriptAfterTheThreeCommonOnes) {
  const WindowBuilder& builder = setup();
  const std::string origin = "https://suite.example";
  ASSERT_EQ(builder.init_scripts.size(), 4u);
  EXPECT_EQ(builder.init_scripts[0], connection_overlay_script(origin));
  EXPECT_EQ(builder.init_scripts[1], notification_polyfill_script(origin, "default"));
  EXPECT_EQ(builder.init_scripts[2], print_override_script(origin));
  EXPECT_EQ(builder.init_scripts[3], base_address_script());
  // The global is defined from the raw build-time text, only under the local scheme.
  const std::string& script = builder.init_scripts[3];
  EXPECT_NE(script.find("location.protocol==='quadrivia:'"), std::string::npos);
  EXPECT_NE(script.find("Object.defineProperty(window,'QUADRIVIA_SUITE',{value:'" +
                        std::string(QUADRIVIA_SUITE_URL) + "'});"),
            std::string::npos);
}

// The file holds x, y, width, height and a maximized flag. Here the probe lands at (10, 42.5), so
// the place is restored as written, fractional y included, and the window is not centred.
TEST_F(SetupMainWindow, RestoresAVisiblePlacement) {
  test::spit(dir / "finestra.txt", "-70 30.5 1000 700 0\n");
  const WindowBuilder& builder = setup();
  ASSERT_TRUE(builder.inner_size && builder.position);
  EXPECT_EQ(builder.inner_size->width, 1000);
  EXPECT_EQ(builder.inner_size->height, 700);
  EXPECT_EQ(builder.position->x, -70);
  EXPECT_EQ(builder.position->y, 30.5);
  EXPECT_FALSE(builder.centered);
  EXPECT_FALSE(builder.maximized);
}

TEST_F(SetupMainWindow, RestoresAVisibleMaximizedPlacementWithItsSize) {
  test::spit(dir / "finestra.txt", "100 80 1280 800 1\n");
  const WindowBuilder& builder = setup();
  EXPECT_TRUE(builder.maximized);
  ASSERT_TRUE(builder.position.has_value());
  EXPECT_EQ(builder.position->x, 100);
  EXPECT_FALSE(builder.centered);
}

// Each row must end in the default placement. The rows cover a probe at x = 2080 beyond the only
// screen, a maximized flag dropped together with its off-screen place, no monitors, a failed
// monitor query, and a width of 899 that setup refuses.
TEST_F(SetupMainWindow, FallsBackToTheDefault) {
  struct Case {
    const char* file;
    Result<std::vector<Monitor>> monitors;
    const char* why;
  };
  const std::vector<Case> cases{
      {"2000 100 1280 800 0\n", std::vector<Monitor>{monitor(0, 0, 1920, 1080)},
       "placement on a second monitor that is gone"},
      {"2000 100 1280 800 1\n", std::vector<Monitor>{monitor(0, 0, 1920, 1080)},
       "maximized but on no screen: not maximized"},
      {"10 20 1280 800 0\n", std::vector<Monitor>{}, "empty monitor list"},
      {"10 20 1280 800 0\n", Error{"no display"}, "failed monitor query"},
      {"10 20 899 800 0\n", std::vector<Monitor>{monitor(0, 0, 1920, 1080)}, "refused placement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::spit(dir / "finestra.txt", c.file);
    app->monitors = c.monitors;
    // Clears the window from the previous round, so each round starts like a first start with only
    // the saved file and monitors differing.
    app->remove_window("suite");
    expect_default_placement(setup());
  }
}

// The fake's build error comes back unchanged as the status text.
TEST_F(SetupMainWindow, ABuildFailureIsReturned) {
  app->fail_build = Error{"no display"};
  Status status = setup_main_window(app, base);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().text, "no display");
}

}  // namespace
}  // namespace quadrivia
