/*
 * Checks which window and run events save the main window's placement and which forget per-window
 * state. Only the window labelled exactly "suite" is saved, to finestra.txt in the data directory,
 * on a close request or an exit request, and never while minimized. A Destroyed event drops the
 * page history and zoom factor stored under that window's label, and touches no other label. The
 * fixture clears the shared bridge state before and after each test, so entries from one test
 * cannot reach the next.
 */
#include <gtest/gtest.h>

#include "bridge/bridge_state_reset.h"
#include "bridge/page_history.h"
#include "fake/fake_platform.h"
#include "unit/startup/temp_dir.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"
#include "windows/zoom.h"

namespace quadrivia {
namespace {

class WindowEvents : public testing::Test {
 protected:
  WindowEvents() {
    reset_bridge_state_for_tests();
    // Saves land in the temporary directory, which is where saved() and file() look for
    // finestra.txt.
    app->data_dir = dir.path();
  }
  ~WindowEvents() override { reset_bridge_state_for_tests(); }

  // With the fake's default size and scale, a window placed at x = 10 saves as "10 20 1280 800 0".
  std::shared_ptr<fake::FakeWindow> placed(const std::string& label, std::int32_t x) {
    auto window = app->add_window(label);
    window->position = PhysicalPosition{x, 20};
    return window;
  }
  bool saved() const { return std::filesystem::exists(dir / "finestra.txt"); }
  std::string file() const { return test::slurp(dir / "finestra.txt"); }

  test::TempDir dir;
  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
};

TEST_F(WindowEvents, CloseRequestOfTheMainWindowSavesItsPlacement) {
  auto main = placed("suite", 10);
  placed("suite-2", 99);
  handle_window_event(main, WindowEvent::CloseRequested);
  // The 10 and 20 are the position, 1280 and 800 the fake's default size, and the final 0 means
  // not maximized; "suite-2" is ignored.
  EXPECT_EQ(file(), "10 20 1280 800 0\n");
}

TEST_F(WindowEvents, OtherWindowsAndOtherEventsNeverSave) {
  auto main = placed("suite", 10);
  auto extra = placed("suite-2", 99);
  // "Suite" differs only in case, so this shows that the label must match exactly.
  auto lookalike = placed("Suite", 99);
  handle_window_event(extra, WindowEvent::CloseRequested);
  handle_window_event(lookalike, WindowEvent::CloseRequested);
  handle_window_event(extra, WindowEvent::Destroyed);
  handle_window_event(main, WindowEvent::Other);
  handle_window_event(main, WindowEvent::Destroyed);
  handle_run_event(app, RunEvent::Ready);
  handle_run_event(app, RunEvent::Exit);
  handle_run_event(app, RunEvent::Other);
  EXPECT_FALSE(saved());
}

TEST_F(WindowEvents, DestroyedForgetsTheWindowsHistoryAndZoomOnly) {
  auto gone = app->add_window("events-gone");
  auto stays = app->add_window("events-stays");
  for (const auto& w : {gone, stays}) {
    // Two finished loads are needed so that a previous page exists to be forgotten.
    handle_page_load(w, test::parse_or_die("https://suite.example/a"), PageLoadEvent::Finished);
    handle_page_load(w, test::parse_or_die("https://suite.example/b"), PageLoadEvent::Finished);
    zoom_map().update(w->label(), [](double) { return 1.5; });
  }
  handle_window_event(gone, WindowEvent::Destroyed);
  EXPECT_EQ(previous_page("events-gone"), std::nullopt);
  // A label with no stored factor reads back as 1.0.
  EXPECT_EQ(zoom_map().factor("events-gone"), 1.0);
  EXPECT_NE(previous_page("events-stays"), std::nullopt);
  EXPECT_EQ(zoom_map().factor("events-stays"), 1.5);
  // A window without entries goes quietly.
  test::CapturedStderr err;
  handle_window_event(app->add_window("events-empty"), WindowEvent::Destroyed);
  EXPECT_EQ(err.take(), "");
}

TEST_F(WindowEvents, ExitRequestSavesTheMainWindowWhileItExists) {
  // "suite-3" is not the main window, so this first exit request finds nothing to save.
  placed("suite-3", 99);
  handle_run_event(app, RunEvent::ExitRequested);
  EXPECT_FALSE(saved());
  placed("suite", 42);
  handle_run_event(app, RunEvent::ExitRequested);
  EXPECT_EQ(file(), "42 20 1280 800 0\n");
}

TEST_F(WindowEvents, ClosingTheMainWindowMinimizedWritesNothing) {
  auto main = placed("suite", 10);
  main->minimized = true;
  handle_window_event(main, WindowEvent::CloseRequested);
  EXPECT_FALSE(saved());
}

}  // namespace
}  // namespace quadrivia
