/*
 * Tests how the bridge handles downloads. handle_download takes a request event, refuses it unless
 * it comes from the suite's origin and a downloads folder is known, and otherwise writes a free,
 * cleaned destination back into the same event. That name stays reserved until a finished event
 * for it arrives, so requests made close together get different names. The finished event also
 * posts a notice through the same permission prompt and rate limiter that page notifications use.
 * The fixture's request and finish helpers wrap the two event kinds, and each test checks the
 * lines written to standard error.
 */
#include "bridge/downloads.h"

#include <gtest/gtest.h>

#include "bridge/download_reservations.h"
#include "bridge/notification_permission.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::BridgeTest;
using test::parsed;

class DownloadTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // Every test uses one window labelled "suite", and the helpers pass it to handle_download with
    // each event.
    window = app->add_window("suite");
  }
  // The destination the handler chose, or none when it refused.
  std::optional<std::filesystem::path> request(std::string_view address,
                                               std::filesystem::path proposed) {
    DownloadEvent event = DownloadRequested{parsed(address), std::move(proposed)};
    // The handler writes its choice into the event it was given, so the destination is read back
    // from that event, and only after an accepted call.
    if (!handle_download(base_url, window, event)) return std::nullopt;
    return std::get<DownloadRequested>(event).destination;
  }
  void finish(std::optional<std::filesystem::path> final_path, bool success) {
    // Finished events all carry the same address; these tests look only at the final path and the
    // outcome.
    DownloadEvent event =
        DownloadFinished{parsed("https://suite.example.it/file"), std::move(final_path), success};
    // A finished report is accepted whatever its path or outcome.
    EXPECT_TRUE(handle_download(base_url, window, event));
  }
  std::shared_ptr<fake::FakeWindow> window;
};

TEST_F(DownloadTest, OnlyTheSuitesOriginMayDownload) {
  struct Case {
    const char* address;
    bool accepted;
  };
  // Only https on the suite's host and a blob whose inner origin is that host pass. The same host
  // over http, another host, data, the shell's own scheme and a blob of another origin are all
  // refused.
  const Case cases[] = {
      {"https://suite.example.it/report.pdf", true},
      {"blob:https://suite.example.it/8a2f", true},
      {"https://altro.example.com/report.pdf", false},
      {"http://suite.example.it/report.pdf", false},
      {"data:application/pdf;base64,AAAA", false},
      {"quadrivia://localhost/index.html", false},
      {"blob:https://altro.example.com/8a2f", false},
  };
  for (const Case& c : cases) {
    test::StderrCapture err;
    EXPECT_EQ(request(c.address, "/tmp/report.pdf").has_value(), c.accepted) << c.address;
    // A refusal writes exactly one line; an accepted request writes nothing.
    EXPECT_EQ(err.text(),
              c.accepted ? "" : "[guscio] scaricamento rifiutato: non viene dalla suite\n")
        << c.address;
  }
}

TEST_F(DownloadTest, WithoutADownloadsFolderNothingIsAccepted) {
  // With no downloads folder, every request is refused, even one from the suite.
  app->downloads = Error{"no XDG Downloads"};
  test::StderrCapture err;
  EXPECT_FALSE(request("https://suite.example.it/report.pdf", "/tmp/report.pdf"));
  EXPECT_EQ(err.text(), "[guscio] scaricamento rifiutato: non trovo la cartella Download\n");
}

TEST_F(DownloadTest, TheFileGoesIntoDownloadsUnderItsCleanedFreeName) {
  // The existing file takes "report.pdf", so the first row gets "report (1).pdf". Only the
  // proposed file name is kept, never its folder.
  test::spit(downloads() / "report.pdf", "old");
  struct Case {
    std::filesystem::path proposed;
    const char* saved;
  };
  // A trailing slash, an empty path or ".." leaves no usable name, so the fallback "download" is
  // used. ':' becomes '_', the override U+202E is dropped, and the invalid byte 0xFF becomes
  // U+FFFD.
  const Case cases[] = {
      {"/var/tmp/altrove/report.pdf", "report (1).pdf"},
      {"/home/u/Downloads/", "download"},
      {"", "download"},
      {"..", "download"},
      {"/home/u/Downloads/a:b\u202E.txt", "a_b.txt"},
      {std::string("/x/bad\xFF.txt"), "bad\uFFFD.txt"},
  };
  // Each row ends with a failed finish, which writes a failure line; capturing keeps those lines
  // out of the test output.
  test::StderrCapture err;  // the failure lines of the rows' ends
  for (const Case& c : cases) {
    const std::optional<std::filesystem::path> chosen =
        request("https://suite.example.it/f", c.proposed);
    ASSERT_TRUE(chosen) << c.proposed;
    EXPECT_EQ(*chosen, downloads() / c.saved) << c.proposed;
    finish(*chosen, false);  // frees the reservation for the next row
  }
}

TEST_F(DownloadTest, TwoRequestsCloseTogetherGetDifferentNamesUntilTheFirstFinishes) {
  const auto first = request("https://suite.example.it/a", "/p/report.pdf");
  // The first name is still reserved, so the second request moves on to the next numbered name.
  const auto second = request("https://suite.example.it/b", "/p/report.pdf");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, downloads() / "report.pdf");
  EXPECT_EQ(*second, downloads() / "report (1).pdf");

  // The first arrives: its file now holds the name; the reservation is gone.
  test::spit(*first, "pdf");
  // After a successful finish, the file on disk blocks "report.pdf" and the second request still
  // holds "report (1).pdf". The next free name is therefore "report (2).pdf".
  finish(*first, true);
  EXPECT_FALSE(download_reservations().holds(*first));
  EXPECT_EQ(*request("https://suite.example.it/c", "/p/report.pdf"),
            downloads() / "report (2).pdf");

  // A failed second leaves no file, and its name is free again.
  test::StderrCapture err;
  // A failed finish writes no file and releases the name, so "report (1).pdf" is handed out again.
  finish(*second, false);
  EXPECT_EQ(*request("https://suite.example.it/d", "/p/report.pdf"),
            downloads() / "report (1).pdf");
}

// The engine could not take the destination (no folder, a name too long): the report
// names no file, only the destination it was given, and that name is free again.
TEST_F(DownloadTest, ADownloadThatNeverGotAFileFreesItsName) {
  const auto chosen = request("https://suite.example.it/a", "/p/report.pdf");
  ASSERT_TRUE(chosen);
  test::StderrCapture err;
  DownloadEvent event =
      DownloadFinished{parsed("https://suite.example.it/a"), std::nullopt, false, *chosen};
  EXPECT_TRUE(handle_download(base_url, window, event));
  EXPECT_FALSE(download_reservations().holds(*chosen));
  // With nothing on disk and no reservation left, the plain name is free.
  EXPECT_EQ(*request("https://suite.example.it/b", "/p/report.pdf"), downloads() / "report.pdf");
}

struct NoticeCase {
  std::optional<std::filesystem::path> final_path;
  bool success;
  const char* title;
  const char* body;
};

TEST_F(DownloadTest, FinishedDownloadsAnnounceThemselves) {
  // A path that ends in a file name is quoted in «». No path, or a path ending in a slash, falls
  // back to "Il file". The tab stays in the name.
  const NoticeCase cases[] = {
      {"/home/u/Downloads/x.pdf", true, "Scaricamento completato",
       "«x.pdf» è nella cartella Download."},
      {std::nullopt, true, "Scaricamento completato", "Il file è nella cartella Download."},
      {"/home/u/Downloads/x.pdf", false, "Scaricamento non riuscito",
       "«x.pdf» non è arrivato. Riprova dalla suite."},
      {std::nullopt, false, "Scaricamento non riuscito",
       "Il file non è arrivato. Riprova dalla suite."},
      {"/home/u/Downloads/", true, "Scaricamento completato", "Il file è nella cartella Download."},
      // The name goes in whole: these notices are the shell's own, not a page's text.
      {"/d/a\tb.pdf", true, "Scaricamento completato", "«a\tb.pdf» è nella cartella Download."},
  };
  std::size_t expected = 0;
  for (const NoticeCase& c : cases) {
    // Each row starts from reset state, so the previous row's notice does not trip the limiter.
    // The permission is then stored again.
    reset_bridge_state_for_tests();
    permission_state().store(NotificationPermission::Granted);
    test::StderrCapture err;
    finish(c.final_path, c.success);
    // The fake log keeps every post from earlier rows, so the expected count grows with each row
    // and back() is this row's notice.
    ASSERT_TRUE(fake::notification_log().wait_for(++expected, 5s));
    const fake::PostedNotification note = posted().back();
    EXPECT_EQ(note.description.title, c.title);
    EXPECT_EQ(note.description.body, c.body);
    // Only a failed download writes its line.
    EXPECT_EQ(err.text(), c.success ? "" : "[guscio] scaricamento non riuscito\n");
  }
}

TEST_F(DownloadTest, NoticesShareTheNotificationLimiter) {
  permission_state().store(NotificationPermission::Granted);
  test::StderrCapture err;
  // Two notices back to back: the second is refused by the limiter that page notifications also
  // use, and it writes that limiter's line.
  finish(downloads() / "uno.pdf", true);
  finish(downloads() / "due.pdf", true);
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_TRUE(nothing_more_posted(1));
  EXPECT_EQ(err.count("[guscio] notifica ignorata: troppo ravvicinata"), 1);
}

TEST_F(DownloadTest, ANoticeWithDefaultPermissionOpensThePrompt) {
  // With the permission still at default, the notice opens the prompt instead of posting.
  // Answering "Permetti" delivers the held notice.
  finish(downloads() / "uno.pdf", true);
  ASSERT_EQ(app->dialogs.size(), 1u);
  app->answer_dialog({DialogAnswer::Kind::Custom, "Permetti"});
  ASSERT_TRUE(fake::notification_log().wait_for(1, 5s));
  EXPECT_EQ(posted()[0].description.body, "«uno.pdf» è nella cartella Download.");
}

}  // namespace
}  // namespace quadrivia
