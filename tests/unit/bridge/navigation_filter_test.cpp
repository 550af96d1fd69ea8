/*
 * Tests handle_navigation, which decides, for each address a window would load, whether the load
 * goes ahead. Pages of the suite's origin, the shell's own local page and about:blank or
 * about:srcdoc load. A few exact paths under ".quadrivia-guscio" at the root of the suite are
 * cancelled and turned into actions: a notification, a permission request or a print. Blocked
 * schemes write a line naming only the scheme, and any other address is cancelled and handed to
 * the external opener. Printing, opening and notifying each have their own rate limiter, shared by
 * all windows, and tests read standard error to tell which path an address took.
 */
#include "bridge/navigation_filter.h"

#include <gtest/gtest.h>

#include "bridge/notification_permission.h"
#include "bridge/permission_prompt.h"
#include "bridge/rate_limiter.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::BridgeTest;
using test::parsed;

// This script goes to each window when the permission becomes granted; it calls the page's hook
// only when the page defines it.
const std::string GRANTED_SCRIPT =
    "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('granted')";

class NavigationTest : public BridgeTest {
 protected:
  bool navigate(std::string_view address, const std::string& label = "suite") {
    // The label names the window the navigation comes from; a label with no matching window is
    // allowed.
    return handle_navigation(app, base_url, label, parsed(address));
  }
  static int prints(const std::shared_ptr<fake::FakeWindow>& window) {
    // The fake window counts prints under its mutex because the count changes on another thread,
    // as the condition wait in wait_for_prints shows.
    std::lock_guard lock(window->mutex);
    return window->prints;
  }
  static bool wait_for_prints(const std::shared_ptr<fake::FakeWindow>& window, int n) {
    std::unique_lock lock(window->mutex);
    return window->changed.wait_for(lock, 5s, [&] { return window->prints >= n; });
  }
  // Outside addresses would start the real opener; with its limiter just stamped, the
  // opener's refusal line shows that the address was handed to it.
  void stamp_open_limiter() {
    // One allowed call records the current time, so every open within OPEN_INTERVAL after it is
    // refused with a line.
    ASSERT_TRUE(rate_limit_allows(open_limiter(), OPEN_INTERVAL, monotonic_now()));
  }
};

struct PolicyCase {
  const char* address;
  bool allowed;
  const char* line;  // written to standard error, or empty
};

TEST_F(NavigationTest, PolicyByClass) {
  // The bridge paths must match exactly: a trailing slash, another case or a deeper folder makes
  // them ordinary pages. about: must have no fragment, and the shell's scheme needs the host in
  // lower case. The blocked line never repeats the address, so a query such as the token is not
  // printed.
  const PolicyCase cases[] = {
      {"https://suite.example.it/", true, ""},
      {"https://suite.example.it/posta?cartella=1#m", true, ""},
      {"blob:https://suite.example.it/1234", true, ""},
      {"quadrivia://localhost/index.html", true, ""},
      {"about:blank", true, ""},
      {"about:srcdoc", true, ""},
      // Bridge lookalikes are ordinary pages of the suite.
      {"https://suite.example.it/.quadrivia-guscio/stampa/", true, ""},
      {"https://suite.example.it/.quadrivia-guscio/STAMPA", true, ""},
      {"https://suite.example.it/x/.quadrivia-guscio/stampa", true, ""},
      {"https://suite.example.it/.quadrivia-guscio/notifica/x", true, ""},
      {"file:///etc/passwd", false, "[guscio] navigazione bloccata: file"},
      {"data:text/html,<script>alert(1)</script>", false, "[guscio] navigazione bloccata: data"},
      {"about:blank#x", false, "[guscio] navigazione bloccata: about"},
      {"quadrivia://LOCALHOST/index.html", false, "[guscio] navigazione bloccata: quadrivia"},
      {"javascript:alert(document.cookie)", false, "[guscio] navigazione bloccata: javascript"},
      {"ftp://suite.example.it/secret?token=abc", false, "[guscio] navigazione bloccata: ftp"},
  };
  for (const PolicyCase& c : cases) {
    test::StderrCapture err;
    EXPECT_EQ(navigate(c.address), c.allowed) << c.address;
    // An empty line in the table means nothing may be written; otherwise exactly that line plus a
    // newline is expected.
    const std::string expected = *c.line ? std::string(c.line) + "\n" : "";
    EXPECT_EQ(err.text(), expected) << c.address;
  }
}

TEST_F(NavigationTest, OutsideAddressesGoToTheOpener) {
  stamp_open_limiter();
  // These are outside the suite because of another host, a non-web scheme, the suite's host over
  // http, or a port other than the default.
  for (const char* address :
       {"https://ESTERNO.example.com", "mailto:a@b.it", "tel:+39061234",
        "http://suite.example.it/.quadrivia-guscio/stampa", "https://suite.example.it:8443/"}) {
    test::StderrCapture err;
    // Each of these is cancelled in the window; the opener's limiter line shows that it reached
    // the opener.
    EXPECT_FALSE(navigate(address)) << address;
    EXPECT_EQ(err.text(), "[guscio] apertura esterna ignorata: troppo ravvicinata\n") << address;
  }
}

TEST_F(NavigationTest, NotifyRequestIsCancelledDecodedAndDelivered) {
  permission_state().store(NotificationPermission::Granted);
  // Both %20 and '+' decode to a space, and the newline from %0A collapses into a single space.
  // The "_" parameter is ignored.
  EXPECT_FALSE(
      navigate("https://suite.example.it/.quadrivia-guscio/"
               "notifica?titolo=Riunione%20alle%2010&testo=Sala+B%0Apiano%202&_=1712345678901"));
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_EQ(posted()[0].description.title, "Riunione alle 10");
  EXPECT_EQ(posted()[0].description.body, "Sala B piano 2");
}

TEST_F(NavigationTest, NotifyRequestWithoutTitleUsesTheProductName) {
  permission_state().store(NotificationPermission::Granted);
  // The fragment is not part of the query, so the title falls back to the product name and the
  // body is empty.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/notifica#frammento"));
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_EQ(posted()[0].description.title, "Quadrivia Suite");
  EXPECT_EQ(posted()[0].description.body, "");
}

TEST_F(NavigationTest, NotifyWithDefaultPermissionOpensThePrompt) {
  // With the permission at default, the request opens the prompt; answering "Non ora" posts
  // nothing.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/notifica?titolo=x"));
  EXPECT_EQ(app->dialogs.size(), 1u);
  app->answer_dialog({DialogAnswer::Kind::Custom, "Non ora"});
  EXPECT_TRUE(nothing_more_posted(0));
}

TEST_F(NavigationTest, PermissionRequestWhileGrantedRewritesTheFileAndAnnouncesToAll) {
  auto suite = app->add_window("suite");
  auto other = app->add_window("suite-2");
  std::filesystem::create_directories(home / "data");
  // Spaces and CRLF around "si" still read as granted. The request rewrites the file in its plain
  // form and tells every window, without opening a dialog.
  test::spit(data_file(), "  si\r\n");
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/notifiche-permesso?_=1"));
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_EQ(test::slurp(data_file()), "si\n");
  EXPECT_EQ(suite->scripts, std::vector<std::string>{GRANTED_SCRIPT});
  EXPECT_EQ(other->scripts, std::vector<std::string>{GRANTED_SCRIPT});
}

TEST_F(NavigationTest, PermissionRequestWhileDeniedIsAnsweredAtOnce) {
  auto suite = app->add_window("suite");
  permission_state().store(NotificationPermission::Denied);
  // A denied permission is answered at once and is never written, so no file appears.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/notifiche-permesso"));
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_FALSE(std::filesystem::exists(data_file()));
  EXPECT_EQ(suite->scripts,
            std::vector<std::string>{
                "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('denied')"});
}

TEST_F(NavigationTest, PermissionRequestsWhileThePromptIsOpenWaitForItsAnswer) {
  auto suite = app->add_window("suite");
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/notifiche-permesso?_=1"));
  // A second request from another window while the prompt is open shows no second dialog. No
  // window hears anything until the answer arrives.
  EXPECT_FALSE(
      navigate("https://suite.example.it/.quadrivia-guscio/notifiche-permesso?_=2", "suite-2"));
  EXPECT_EQ(app->shown_dialogs.size(), 1u);
  EXPECT_TRUE(suite->scripts.empty());
  app->answer_dialog({DialogAnswer::Kind::Custom, "Permetti"});
  EXPECT_EQ(suite->scripts, std::vector<std::string>{GRANTED_SCRIPT});
  EXPECT_TRUE(nothing_more_posted(0));  // no notification was held
}

TEST_F(NavigationTest, PrintRequestsOpenOnePanelPerIntervalAcrossWindows) {
  auto suite = app->add_window("suite");
  auto other = app->add_window("suite-2");
  test::StderrCapture err;
  // Two prints from two windows within the interval: the first opens the panel in its own window,
  // and the second is refused with a line because the limiter is shared.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/stampa?1712345678901"));
  EXPECT_FALSE(
      navigate("https://suite.example.it/.quadrivia-guscio/stampa?1712345678902", "suite-2"));
  ASSERT_TRUE(wait_for_prints(suite, 1));
  // The pause gives a wrongly allowed second print time to appear before the counts are read.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(prints(suite), 1);
  EXPECT_EQ(prints(other), 0);
  EXPECT_EQ(err.count("[guscio] stampa ignorata: troppo ravvicinata"), 1);
}

TEST_F(NavigationTest, PrintIsIndependentOfTheOpenLimiter) {
  auto suite = app->add_window("suite");
  stamp_open_limiter();
  // The open limiter was just stamped, yet the print still goes through, so the two limiters are
  // separate.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/stampa"));
  EXPECT_TRUE(wait_for_prints(suite, 1));
}

TEST_F(NavigationTest, PrintForAGoneWindowIsSilentButStampsTheLimiter) {
  test::StderrCapture err;
  // No window "suite-9" exists: nothing is written, but the limiter is stamped, so a print right
  // after is refused.
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/stampa", "suite-9"));
  EXPECT_EQ(err.text(), "");
  EXPECT_FALSE(rate_limit_allows(print_limiter(), PRINT_INTERVAL, monotonic_now()));
}

TEST_F(NavigationTest, APrintThatCannotBeHandedOnIsLogged) {
  auto suite = app->add_window("suite");
  suite->fail_print = Error{"event loop gone"};
  test::StderrCapture err;
  EXPECT_FALSE(navigate("https://suite.example.it/.quadrivia-guscio/stampa"));
  // The print is handed on asynchronously, so the failure line is awaited rather than read at
  // once.
  EXPECT_TRUE(err.wait_for("[guscio] non riesco ad aprire la stampa: event loop gone\n", 5s));
}

}  // namespace
}  // namespace quadrivia
