/*
 * Checks the zoom ladder and the menu commands that walk it. The steps seen here are 0.5, 0.67,
 * 0.8, 0.9, 1.0, 1.1, 1.25, 1.5 and 2.0, and moving past either end stays at that end. "zoom-piu",
 * "zoom-meno" and "zoom-reale" act on the focused window. They store its new factor in zoom_map
 * under the window's label even when the window refuses the zoom.
 */
#include "windows/zoom.h"

#include <gtest/gtest.h>

#include "fake/fake_platform.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"

namespace quadrivia {
namespace {

TEST(ZoomSteps, StepFromEveryFactor) {
  struct Case {
    double current;
    double next;
    double previous;
  };
  const std::vector<Case> cases{
      {1.0, 1.1, 0.9}, {0.67, 0.8, 0.5},   {0.5, 0.67, 0.5},   {2.0, 2.0, 1.5},  {0.4, 0.5, 0.5},
      {3.0, 2.0, 2.0}, {1.0005, 1.1, 0.9}, {0.9995, 1.1, 0.9}, {1.05, 1.1, 1.0}, {0.6695, 0.8, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_zoom_step(c.current), c.next) << c.current;
    EXPECT_EQ(previous_zoom_step(c.current), c.previous) << c.current;
  }
}

// Nothing here clears zoom_map, so each test uses labels of its own.
class ZoomCommands : public testing::Test {
 protected:
  std::shared_ptr<fake::FakeWindow> focused(const std::string& label) {
    auto window = app->add_window(label);
    window->focused = true;
    return window;
  }
  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
};

TEST_F(ZoomCommands, ZoomInClimbsToTheTopAndStaysThere) {
  auto window = focused("zoom-in-1");
  for (int i = 0; i < 6; ++i) handle_menu_event(app, "zoom-piu");
  // zooms records every factor applied. At the top, 2.0 is applied again rather than skipped.
  EXPECT_EQ(window->zooms, (std::vector<double>{1.1, 1.25, 1.5, 2.0, 2.0, 2.0}));
  EXPECT_EQ(zoom_map().factor("zoom-in-1"), 2.0);
}

TEST_F(ZoomCommands, ZoomOutDescendsToTheBottomAndStaysThere) {
  auto window = focused("zoom-out-1");
  for (int i = 0; i < 5; ++i) handle_menu_event(app, "zoom-meno");
  EXPECT_EQ(window->zooms, (std::vector<double>{0.9, 0.8, 0.67, 0.5, 0.5}));
}

TEST_F(ZoomCommands, ActualSizeStoresOneAndSetsIt) {
  auto window = focused("zoom-reset-1");
  handle_menu_event(app, "zoom-piu");
  handle_menu_event(app, "zoom-reale");
  handle_menu_event(app, "zoom-meno");
  // "zoom-reale" applies 1.0, and the next step down starts from it.
  EXPECT_EQ(window->zooms, (std::vector<double>{1.1, 1.0, 0.9}));
  handle_menu_event(app, "zoom-reale");
  EXPECT_EQ(zoom_map().factor("zoom-reset-1"), 1.0);
}

TEST_F(ZoomCommands, EachWindowKeepsItsOwnFactor) {
  auto first = focused("zoom-own-1");
  handle_menu_event(app, "zoom-piu");
  handle_menu_event(app, "zoom-piu");
  first->focused = false;
  auto second = focused("zoom-own-2");
  handle_menu_event(app, "zoom-meno");
  // The first window's 1.25 survives the second window's change.
  EXPECT_EQ(zoom_map().factor("zoom-own-1"), 1.25);
  EXPECT_EQ(zoom_map().factor("zoom-own-2"), 0.9);
  EXPECT_EQ(second->zooms, std::vector<double>{0.9});
}

TEST_F(ZoomCommands, ARefusedZoomStillStoresTheNewFactor) {
  auto window = focused("zoom-refused-1");
  window->fail_zoom = Error{"no web view"};
  test::CapturedStderr err;
  handle_menu_event(app, "zoom-piu");
  EXPECT_EQ(err.take(),
            "[guscio] voce di menu \xC2\xABzoom-piu\xC2\xBB non riuscita: no web view\n");
  // The refused factor is stored anyway, so the next step starts from 1.1 and goes to 1.25.
  EXPECT_EQ(zoom_map().factor("zoom-refused-1"), 1.1);
  window->fail_zoom.reset();
  handle_menu_event(app, "zoom-piu");
  EXPECT_EQ(window->zooms, std::vector<double>{1.25});
}

}  // namespace
}  // namespace quadrivia
