#include "windows/back_fallback.h"

#include <gtest/gtest.h>

#include <thread>

#include "bridge/bridge_state_reset.h"
#include "bridge/page_history.h"
#include "fake/fake_platform.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;

// Long enough for every timer started in a test to have run out.
constexpr auto AFTER_TIMER = BACK_ANSWER_TIMEOUT + 400ms;

std::string fallback_line(const std::string& target) {
  return "[guscio] \xC2\xABIndietro\xC2\xBB: la pagina non risponde (un documento mostrato), torno "
         "a " +
         target + "\n";
}

class BackAttempts : public testing::Test {
 protected:
  BackAttempts() { reset_bridge_state_for_tests(); }
  ~BackAttempts() override { reset_bridge_state_for_tests(); }

  std::shared_ptr<fake::FakeWindow> focused(const std::string& label) {
    auto window = app->add_window(label);
    window->focused = true;
    return window;
  }
  // Finishes two pages in the window, so that its previous page is `first`.
  void history(const Window& window, const std::string& first, const std::string& second) {
    handle_page_load(window, test::parse_or_die(first), PageLoadEvent::Finished);
    handle_page_load(window, test::parse_or_die(second), PageLoadEvent::Finished);
  }
  std::size_t navigations(fake::FakeWindow& window) {
    std::lock_guard lock(window.mutex);
    return window.navigations.size();
  }
  void answer(fake::FakeWindow& window, const std::string& json) {
    std::function<void(std::string)> callback;
    {
      std::lock_guard lock(window.mutex);
      ASSERT_EQ(window.script_callbacks.size(), 1u);
      callback = window.script_callbacks.front();
    }
    callback(json);
  }

  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
};

TEST_F(BackAttempts, AnswersDecideOnceAndTheTimerNeverAddsASecondStep) {
  struct Case {
    std::string answer;
    bool falls_back;
  };
  const std::vector<Case> cases{
      {"\"indietro\"", false},  {"", true},
      {"indietro", true},       {" \"indietro\"", true},
      {"\"indietro\" ", true},  {"\"Indietro\"", true},
      {"\"indietro\"\n", true}, {"null", true},
  };
  std::vector<std::shared_ptr<fake::FakeWindow>> windows;
  test::CapturedStderr err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto window = app->add_window("answer-" + std::to_string(i));
    ASSERT_TRUE(start_back_attempt(window).ok());
    EXPECT_EQ(window->scripts, std::vector<std::string>{"history.back(); 'indietro'"});
    answer(*window, cases[i].answer);
    // A wrong answer falls back at once, without waiting for the timer.
    EXPECT_EQ(navigations(*window), cases[i].falls_back ? 1u : 0u) << cases[i].answer;
    windows.push_back(window);
  }
  std::this_thread::sleep_for(AFTER_TIMER);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(navigations(*windows[i]), cases[i].falls_back ? 1u : 0u) << cases[i].answer;
  }
  std::size_t falling = 0;
  for (const Case& c : cases) falling += c.falls_back ? 1 : 0;
  const std::string lines = err.take();
  EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')), falling);
}

TEST_F(BackAttempts, WithoutAnswerTheTimerFallsBackAndALateAnswerDoesNothing) {
  auto window = app->add_window("silent-1");
  test::CapturedStderr err;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(start_back_attempt(window).ok());
  EXPECT_EQ(navigations(*window), 0u);
  ASSERT_TRUE(window->wait_for_navigations(1, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - started, BACK_ANSWER_TIMEOUT);
  answer(*window, "\"indietro\"");
  answer(*window, "");
  EXPECT_EQ(navigations(*window), 1u);
  EXPECT_EQ(window->navigations[0], test::suite_base().text());
  EXPECT_EQ(err.take(), fallback_line(test::suite_base().text()));
}

TEST_F(BackAttempts, AScriptThatCannotBePostedIsReportedWithoutFallback) {
  auto window = focused("unposted-1");
  window->fail_eval = Error{"web view gone"};
  test::CapturedStderr err;
  handle_menu_event(app, "vai-indietro");
  std::this_thread::sleep_for(AFTER_TIMER);
  EXPECT_EQ(err.take(),
            "[guscio] voce di menu \xC2\xABvai-indietro\xC2\xBB non riuscita: web view gone\n");
  EXPECT_EQ(navigations(*window), 0u);
}

TEST_F(BackAttempts, TheMenuItemStartsAnAttemptOnTheFocusedWindow) {
  app->add_window("menu-back-0");
  auto window = focused("menu-back-1");
  handle_menu_event(app, "vai-indietro");
  answer(*window, "\"indietro\"");
  EXPECT_TRUE(app->window("menu-back-0")->scripts.empty());
  std::this_thread::sleep_for(AFTER_TIMER);
  EXPECT_EQ(navigations(*window), 0u);
}

TEST_F(BackAttempts, FallbackGoesToThePreviousFinishedPage) {
  auto window = app->add_window("history-1");
  history(window, "https://suite.example/a", "https://suite.example/b?x#y");
  test::CapturedStderr err;
  go_back_fallback(window);
  EXPECT_EQ(window->navigations, std::vector<std::string>{"https://suite.example/a"});
  EXPECT_EQ(err.take(), fallback_line("https://suite.example/a"));
}

TEST_F(BackAttempts, WithoutAPreviousPageFallbackGoesToTheBaseAddress) {
  auto fresh = app->add_window("history-none");
  auto single = app->add_window("history-single");
  handle_page_load(single, test::parse_or_die("https://suite.example/a"), PageLoadEvent::Finished);
  handle_page_load(single, test::parse_or_die("https://suite.example/a"), PageLoadEvent::Finished);
  test::CapturedStderr err;
  go_back_fallback(fresh);
  go_back_fallback(single);
  err.take();
  const std::string base = test::suite_base().text();
  EXPECT_EQ(base.back(), '/');
  EXPECT_EQ(fresh->navigations, std::vector<std::string>{base});
  EXPECT_EQ(single->navigations, std::vector<std::string>{base});
}

TEST_F(BackAttempts, AFailedNavigationFollowsTheFallbackLine) {
  auto window = app->add_window("history-fail");
  window->fail_navigate = Error{"web view gone"};
  test::CapturedStderr err;
  go_back_fallback(window);
  EXPECT_EQ(err.take(), fallback_line(test::suite_base().text()) +
                            "[guscio] \xC2\xABIndietro\xC2\xBB non riuscito: web view gone\n");
}

}  // namespace
}  // namespace quadrivia
