/*
 * Tests the delivery of notifications under the application's identity. dispatch_notification
 * looks at the shared permission: granted posts through a one-second limiter, denied drops the
 * notification without a word, and default opens the prompt, posting only after the answer
 * "Permetti". show_notification, called here only with the permission granted, also goes through
 * the limiter. It logs failures from the notification facility and lets one post at a time wait on
 * the service, tracked by notification_post_slot. The fake notification log records the posts and
 * identity calls, and can fail or hold posts.
 */
#include "bridge/notification_delivery.h"

#include <gtest/gtest.h>

#include "bridge/notification_permission.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::BridgeTest;

class DeliveryTest : public BridgeTest {
 protected:
  // The permission is stored straight into the shared state, with no prompt and no file.
  void grant() { permission_state().store(NotificationPermission::Granted); }
};

TEST_F(DeliveryTest, GrantedPostsUnderTheApplicationsIdentity) {
  grant();
  test::StderrCapture err;
  dispatch_notification(app, "Promemoria", "");
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  const fake::PostedNotification note = posted()[0];
  EXPECT_EQ(note.description.title, "Promemoria");
  EXPECT_EQ(note.description.body, "");  // an empty body goes out empty
  EXPECT_EQ(note.description.app_name, "Quadrivia Suite");
  EXPECT_EQ(note.identity, "it.quadrivia.suite.guscio");  // set before the post
  EXPECT_EQ(err.text(), "");
}

TEST_F(DeliveryTest, ASecondNotificationWithinASecondIsRefusedWithItsLine) {
  grant();
  test::StderrCapture err;
  dispatch_notification(app, "Uno", "a");
  // The second call comes within a second of the first, so the limiter refuses it and writes its
  // line.
  dispatch_notification(app, "Due", "b");
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_TRUE(nothing_more_posted(1));
  EXPECT_EQ(posted()[0].description.title, "Uno");
  EXPECT_EQ(err.count("[guscio] notifica ignorata: troppo ravvicinata"), 1);
}

TEST_F(DeliveryTest, DeniedDropsSilently) {
  permission_state().store(NotificationPermission::Denied);
  test::StderrCapture err;
  dispatch_notification(app, "Uno", "a");
  EXPECT_TRUE(nothing_more_posted(0));
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_EQ(err.text(), "");
}

TEST_F(DeliveryTest, DefaultWaitsForTheAnswer) {
  // Nothing is posted until the prompt is answered; "Permetti" then releases the held
  // notification.
  dispatch_notification(app, "Uno", "a");
  EXPECT_EQ(app->dialogs.size(), 1u);
  EXPECT_TRUE(nothing_more_posted(0));
  app->answer_dialog({DialogAnswer::Kind::Custom, "Permetti"});
  EXPECT_TRUE(fake::notification_log().wait_for(1, 5s));
}

TEST_F(DeliveryTest, OnlyTheFirstIdentityCallTakesEffectAndLaterPostsStillGoOut) {
  grant();
  dispatch_notification(app, "Uno", "");
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  reset_bridge_state_for_tests();  // clears the limiter only; the identity stays set
  grant();
  dispatch_notification(app, "Due", "");
  ASSERT_TRUE(fake::notification_log().wait_for(2, 5s));
  auto& log = fake::notification_log();
  std::lock_guard lock(log.mutex);
  // The identity setter is called once for each post, but the second post still carries the first
  // identity.
  EXPECT_EQ(log.identity_calls, 2);
  EXPECT_EQ(log.posted[1].identity, "it.quadrivia.suite.guscio");
}

TEST_F(DeliveryTest, AFailedPostIsLoggedWithTheFacilitysText) {
  grant();
  {
    auto& log = fake::notification_log();
    std::lock_guard lock(log.mutex);
    // From here on, the fake facility fails every post with this text.
    log.fail_post = Error{"servizio notifiche assente"};
  }
  test::StderrCapture err;
  show_notification(app, "Uno", "");
  const std::string line = "[guscio] non riesco a mostrare la notifica: servizio notifiche assente";
  ASSERT_TRUE(err.wait_for(line, 5s));
  // The failure is logged exactly once, with the facility's text appended.
  EXPECT_EQ(err.count(line), 1);
}

// A service that does not answer holds one post; what comes meanwhile is dropped with the
// failure line instead of starting another waiting thread, and posting resumes after.
TEST_F(DeliveryTest, OnlyOnePostWaitsForTheServiceAtATime) {
  grant();
  auto& log = fake::notification_log();
  {
    std::lock_guard lock(log.mutex);
    // Held posts block inside the fake until hold_posts is cleared and changed is notified.
    log.hold_posts = true;
  }
  test::StderrCapture err;
  show_notification(app, "Uno", "");
  {
    std::unique_lock lock(log.mutex);
    // Wait until "Uno" is actually inside the service before sending more.
    ASSERT_TRUE(log.changed.wait_for(lock, 5s, [&] { return log.posts_started == 1; }));
  }
  for (const char* title : {"Due", "Tre"}) {
    std::this_thread::sleep_for(1050ms);  // past the limiter's second
    // Each of these passes the limiter but finds the slot taken, so it is dropped with the failure
    // line and never started, as posts_started confirms.
    show_notification(app, title, "");
  }
  {
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.posts_started, 1);
    log.hold_posts = false;
  }
  // Releasing the hold lets "Uno" finish and free the slot.
  log.changed.notify_all();
  ASSERT_TRUE(log.wait_for(1, 5s));
  // Without this wait, "Quattro" could still find the slot taken and be dropped as well.
  notification_post_slot().wait_until_free();
  std::this_thread::sleep_for(1050ms);
  show_notification(app, "Quattro", "");
  ASSERT_TRUE(log.wait_for(2, 5s));

  std::vector<std::string> titles;
  for (const auto& note : posted()) titles.push_back(note.description.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Uno", "Quattro"}));
  // Two lines are expected: one for "Due" and one for "Tre".
  EXPECT_EQ(err.count("[guscio] non riesco a mostrare la notifica: the notification service has "
                      "not answered the previous notification yet"),
            2);
}

}  // namespace
}  // namespace quadrivia
