/*
 * Tests the one-time notification permission dialog: its Italian text and button order, how each
 * answer is stored and announced to every window, and what happens to notifications dispatched
 * before or while it is open. dispatch_notification opens the dialog when no answer is known and
 * holds that first notification. answer_dialog on the fake app settles it: consent writes "si" to
 * the data file, posts the held notification and sends 'granted' to all windows, while a refusal
 * is kept in memory only. reset_bridge_state_for_tests stands for a new run, across which the
 * stored consent survives and a refusal does not.
 */
#include "bridge/permission_prompt.h"

#include <gtest/gtest.h>

#include "bridge/notification_delivery.h"
#include "bridge/notification_permission.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::BridgeTest;

// The scripts every open window is expected to receive after each answer.
const std::string GRANTED_SCRIPT =
    "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('granted')";
const std::string DENIED_SCRIPT =
    "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('denied')";

// Builds the answer for a custom button with the given label.
DialogAnswer custom(std::string label) { return {DialogAnswer::Kind::Custom, std::move(label)}; }

class PromptTest : public BridgeTest {};

TEST_F(PromptTest, TheDialogAsksInItalianWithAllowFirst) {
  // Asks with no notification held.
  ask_permission_once(app, std::nullopt);
  ASSERT_EQ(app->dialogs.size(), 1u);
  const MessageDialog& dialog = app->dialogs.front().dialog;
  EXPECT_EQ(dialog.title, "Notifiche di Quadrivia Suite");
  EXPECT_EQ(dialog.text,
            "Quadrivia Suite può avvisarti con le notifiche del sistema: un messaggio nuovo, una "
            "scadenza, un file scaricato. Le vedi anche quando la finestra è in secondo piano.");
  ASSERT_TRUE(dialog.custom_buttons);
  EXPECT_EQ(dialog.custom_buttons->first, "Permetti");
  EXPECT_EQ(dialog.custom_buttons->second, "Non ora");
  // The dialog is answered before the test ends so it is not left open.
  EXPECT_TRUE(prompt_pending().load());
  app->answer_dialog(custom("Non ora"));
}

TEST_F(PromptTest, ConsentStoresAnnouncesThenShowsTheHeldNotification) {
  auto suite = app->add_window("suite");
  auto other = app->add_window("suite-2");
  dispatch_notification(app, "Nuovo messaggio", "Da Anna");
  ASSERT_EQ(app->dialogs.size(), 1u);
  // The held notification waits for the answer.
  EXPECT_EQ(posted_count(), 0u);  // nothing goes out before the answer

  app->answer_dialog(custom("Permetti"));
  // The posting may happen after answer_dialog returns, so the test waits up to five seconds for
  // one log entry.
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_EQ(posted()[0].description.title, "Nuovo messaggio");
  EXPECT_EQ(posted()[0].description.body, "Da Anna");
  // Consent is stored as the single line "si".
  EXPECT_EQ(test::slurp(data_file()), "si\n");
  EXPECT_EQ(suite->scripts, std::vector<std::string>{GRANTED_SCRIPT});
  EXPECT_EQ(other->scripts, std::vector<std::string>{GRANTED_SCRIPT});
  EXPECT_FALSE(prompt_pending().load());
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);

  // A second run shows notifications without asking.
  reset_bridge_state_for_tests();
  // After the reset the stored consent is read back, so no dialog opens and the notification is
  // posted directly.
  dispatch_notification(app, "Dopo", "");
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_TRUE(fake::notification_log().wait_for(2, 5s));
}

TEST_F(PromptTest, RefusalDropsTheHeldNotificationForTheRunOnly) {
  auto suite = app->add_window("suite");
  dispatch_notification(app, "Nuovo messaggio", "");
  test::StderrCapture err;
  app->answer_dialog(custom("Non ora"));
  EXPECT_EQ(suite->scripts, std::vector<std::string>{DENIED_SCRIPT});
  // A refusal writes no file, so it lasts only until the state is reset.
  EXPECT_FALSE(std::filesystem::exists(data_file()));
  EXPECT_FALSE(prompt_pending().load());

  dispatch_notification(app, "Ancora", "");  // dropped without a line and without asking
  EXPECT_TRUE(app->dialogs.empty());
  EXPECT_TRUE(nothing_more_posted(0));
  EXPECT_EQ(err.text(), "");

  reset_bridge_state_for_tests();  // the next run asks again
  // With no file after the reset, the next notification asks again; the answer closes that dialog.
  dispatch_notification(app, "Nuova sessione", "");
  EXPECT_EQ(app->dialogs.size(), 1u);
  app->answer_dialog(custom("Non ora"));
}

TEST_F(PromptTest, NotificationsWhileTheDialogIsOpenAreLost) {
  // Only the notification that opens the dialog is held. "Secondo" and the explicit "Terzo" come
  // while it is open; they open no second dialog and are never posted.
  dispatch_notification(app, "Primo", "");
  dispatch_notification(app, "Secondo", "");
  ask_permission_once(app, NotificationText{"Terzo", ""});
  EXPECT_EQ(app->dialogs.size(), 1u);

  app->answer_dialog(custom("Permetti"));
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_TRUE(nothing_more_posted(1));
  EXPECT_EQ(posted()[0].description.title, "Primo");
}

struct AnswerCase {
  DialogAnswer answer;
  bool consent;
};

// Consent is Yes, Ok, or a custom button labelled exactly "Permetti". A different case, a trailing
// space or an empty label counts as refusal, as do No and Cancel.
TEST_F(PromptTest, WhichAnswersCountAsConsent) {
  const AnswerCase cases[] = {
      {custom("Permetti"), true},
      {{DialogAnswer::Kind::Yes, ""}, true},
      {{DialogAnswer::Kind::Ok, ""}, true},
      {custom("Non ora"), false},
      {custom("permetti"), false},
      {custom("Permetti "), false},
      {custom(""), false},
      {{DialogAnswer::Kind::No, ""}, false},
      {{DialogAnswer::Kind::Cancel, ""}, false},
  };
  for (const AnswerCase& c : cases) {
    // Each case starts as a fresh run with no stored answer, so the dialog opens again and the
    // last case's file does not decide it.
    reset_bridge_state_for_tests();
    std::filesystem::remove(data_file());
    ask_permission_once(app, std::nullopt);
    ASSERT_EQ(app->dialogs.size(), 1u);
    app->answer_dialog(c.answer);
    EXPECT_EQ(current_permission(app),
              c.consent ? NotificationPermission::Granted : NotificationPermission::Denied)
        << c.answer.label << " kind " << static_cast<int>(c.answer.kind);
    EXPECT_EQ(std::filesystem::exists(data_file()), c.consent);
  }
}

// While a dialog is open a second request shows nothing; once it is answered, a new request opens
// another.
TEST_F(PromptTest, ALaterPromptCanOpenOnceTheFirstIsAnswered) {
  ask_permission_once(app, std::nullopt);
  ask_permission_once(app, std::nullopt);
  EXPECT_EQ(app->shown_dialogs.size(), 1u);
  app->answer_dialog({DialogAnswer::Kind::Cancel, ""});
  ask_permission_once(app, std::nullopt);
  EXPECT_EQ(app->shown_dialogs.size(), 2u);
  app->answer_dialog({DialogAnswer::Kind::Cancel, ""});
}

}  // namespace
}  // namespace quadrivia
