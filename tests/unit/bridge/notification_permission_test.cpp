/*
 * Tests the notification permission. load_permission reads a file in the data directory and
 * returns granted only when the file holds the exact word "si" with white space around it.
 * current_permission loads that file once per run and keeps the result. set_permission keeps the
 * new value for the run, writes "si" only when it is granted, and sends the word to each window,
 * both as a script and as a replacement of the notification script for later documents. An
 * unresolvable data directory is silent, and a failed write is logged without undoing the consent.
 */
#include "bridge/notification_permission.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <set>

#include "bridge/scripts/page_scripts.h"
#include "bridge_test_support.h"
#include "build_settings.h"
#include "platform/url.h"

namespace quadrivia {
namespace {

using test::BridgeTest;

class PermissionTest : public BridgeTest {};

struct FileCase {
  const char* name;
  std::optional<std::string> content;  // none: no file
  NotificationPermission expected;
};

TEST_F(PermissionTest, FileReadings) {
  // Any Unicode white space counts, including no-break and ideographic spaces, but the comparison
  // is case-sensitive. A byte-order mark is not skipped, and text that is not valid UTF-8 reads as
  // default.
  const FileCase cases[] = {
      {"si with line feed", "si\n", NotificationPermission::Granted},
      {"si alone", "si", NotificationPermission::Granted},
      {"spaces and CRLF", "  si  \r\n", NotificationPermission::Granted},
      {"tabs and no-break spaces", "\t\u00A0si\u3000\n\n", NotificationPermission::Granted},
      {"capitals", "SI\n", NotificationPermission::Default},
      {"one capital", "Si\n", NotificationPermission::Default},
      {"accented i", "s\u00EC\n", NotificationPermission::Default},
      {"twice", "si si\n", NotificationPermission::Default},
      {"byte-order mark", "\uFEFFsi\n", NotificationPermission::Default},
      {"another word", "no\n", NotificationPermission::Default},
      {"granted", "granted\n", NotificationPermission::Default},
      {"empty", "", NotificationPermission::Default},
      {"not UTF-8", "si\xFF", NotificationPermission::Default},
      {"missing", std::nullopt, NotificationPermission::Default},
  };
  std::filesystem::create_directories(home / "data");
  for (const FileCase& c : cases) {
    // Removing the file first makes the "missing" row truly have no file, and gives every other
    // row a fresh one.
    std::filesystem::remove(data_file());
    if (c.content) test::spit(data_file(), *c.content);
    EXPECT_EQ(load_permission(app), c.expected) << c.name;
  }
}

TEST_F(PermissionTest, UnresolvableDataDirectoryReadsDefaultSilently) {
  // Nothing can be read or written without a data directory.
  app->data_dir = Error{"no home"};
  test::StderrCapture err;
  EXPECT_EQ(current_permission(app), NotificationPermission::Default);
  set_permission(app, NotificationPermission::Granted);  // not persisted, not logged
  EXPECT_EQ(err.text(), "");
  // The value is still kept in memory for the run.
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);
}

TEST_F(PermissionTest, TheFileIsReadOncePerRun) {
  std::filesystem::create_directories(home / "data");
  test::spit(data_file(), "si\n");
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);
  // The file is gone, but the value loaded earlier is kept.
  std::filesystem::remove(data_file());
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);

  reset_bridge_state_for_tests();  // a new run
  EXPECT_EQ(current_permission(app), NotificationPermission::Default);
  test::spit(data_file(), "si\n");
  EXPECT_EQ(current_permission(app), NotificationPermission::Default);  // a failed load stays
}

TEST_F(PermissionTest, ConsentIsWrittenAndAnnouncedToEveryWindow) {
  auto suite = app->add_window("suite");
  auto second = app->add_window("suite-2");
  auto closing = app->add_window("suite-3");
  // This window's script evaluation fails; the announcement still reaches the others and nothing
  // is logged.
  closing->fail_eval = Error{"window closing"};

  test::StderrCapture err;
  set_permission(app, NotificationPermission::Granted);
  EXPECT_EQ(err.text(), "");

  EXPECT_EQ(test::slurp(data_file()), "si\n");  // the data folder is created on the way
  const std::string script =
      "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('granted')";
  EXPECT_EQ(suite->scripts, std::vector<std::string>{script});
  EXPECT_EQ(second->scripts, std::vector<std::string>{script});
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);
}

TEST_F(PermissionTest, RefusalIsAnnouncedButNeverWritten) {
  auto suite = app->add_window("suite");
  std::filesystem::create_directories(home / "data");
  test::spit(data_file(), "qualcosa\n");
  set_permission(app, NotificationPermission::Denied);
  EXPECT_EQ(test::slurp(data_file()), "qualcosa\n");
  EXPECT_EQ(suite->scripts,
            std::vector<std::string>{
                "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('denied')"});
  EXPECT_EQ(current_permission(app), NotificationPermission::Denied);
}

// Windows opened later from a window's page start with that window's scripts, so the
// notification replacement of every window's next documents carries the new word.
TEST_F(PermissionTest, EveryWindowsNextDocumentsGetTheNewWord) {
  Result<Url> base = parse_url(QUADRIVIA_SUITE_URL);
  ASSERT_TRUE(base.ok());
  // Each notification script is built from the suite's origin, taken from the build's suite URL.
  const std::string origin = origin_text(url_origin(*base));
  const struct {
    NotificationPermission p;
    const char* word;
    std::set<std::string> before;
  } cases[] = {
      {NotificationPermission::Granted, "granted", {"default", "denied"}},
      {NotificationPermission::Denied, "denied", {"default", "granted"}},
  };
  for (const auto& c : cases) {
    // A new window per case, so its replacements come only from this case's set_permission call.
    auto window = app->add_window(std::string("suite-") + c.word);
    set_permission(app, c.p);
    std::set<std::string> replaced;
    // Every replacement installs the script for the new word. Its old side must be the script for
    // each of the other two words, so the window is updated whichever word it currently holds.
    for (const auto& [current, replacement] : window->script_replacements) {
      EXPECT_EQ(replacement, notification_polyfill_script(origin, c.word)) << c.word;
      for (const char* word : {"default", "granted", "denied"}) {
        if (current == notification_polyfill_script(origin, word)) replaced.insert(word);
      }
    }
    EXPECT_EQ(replaced, c.before) << c.word;
  }
}

// Writes beyond one byte fail with EFBIG, as on a full disk, while the limit holds.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process;
    // the old handler is saved for the destructor.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit tight = old_;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    tight.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};

TEST_F(PermissionTest, AFailedWriteLeavesTheOldFileWholeAndConsentHoldsForTheRun) {
  std::filesystem::create_directories(home / "data");
  test::spit(data_file(), "si\n");
  auto suite = app->add_window("suite");

  test::StderrCapture err;
  {
    // The limit holds only for this block; it ends before the file is read back.
    FileSizeLimit full_disk;
    set_permission(app, NotificationPermission::Granted);
  }
  const std::vector<std::string> lines = err.lines();
  ASSERT_EQ(lines.size(), 1u);
  // "File too large" is the standard system text for EFBIG.
  EXPECT_EQ(lines[0],
            "[guscio] non riesco a ricordare il permesso delle notifiche: File too large");

  // The old file survives whole because the failed write went to a separate temporary file, which
  // was then removed.
  EXPECT_EQ(test::slurp(data_file()), "si\n");
  // No half-written temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "data"),
                          std::filesystem::directory_iterator()),
            1);
  // Consent still holds in memory despite the failed write.
  EXPECT_EQ(current_permission(app), NotificationPermission::Granted);
  EXPECT_EQ(suite->scripts.size(), 1u);  // announced all the same
}

TEST_F(PermissionTest, WordsAndScripts) {
  EXPECT_EQ(permission_word(NotificationPermission::Default), "default");
  EXPECT_EQ(permission_word(NotificationPermission::Granted), "granted");
  EXPECT_EQ(permission_word(NotificationPermission::Denied), "denied");
  EXPECT_EQ(permission_script(NotificationPermission::Default),
            "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('default')");
}

}  // namespace
}  // namespace quadrivia
