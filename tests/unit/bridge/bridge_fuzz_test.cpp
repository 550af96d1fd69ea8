// Whatever a page puts into a bridge request or a download, the shell neither crashes nor
// lets more through than its limits, nor writes outside its two folders.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "bridge/bridge_paths.h"
#include "bridge/code_points.h"
#include "bridge/downloads.h"
#include "bridge/navigation_filter.h"
#include "bridge/notification_permission.h"
#include "bridge/notification_request.h"
#include "bridge/rate_limiter.h"
#include "bridge_test_support.h"
#include "platform/os.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::BridgeTest;
using test::parsed;

// Random query text: escapes of any byte (NUL and broken UTF-8 included), the form's
// separators, and plain characters.
std::string random_query(std::mt19937& random, std::size_t length) {
  // Each random byte is written as '%' and two uppercase hex digits. For example, 174 gives 174>>4
  // = 10 → 'A' and 174&15 = 14 → 'E', so "%AE".
  static constexpr char HEX[] = "0123456789ABCDEF";
  // Fixed fragments: the form's field names and separators, a bare '%', an invalid escape, and
  // escapes that decode to awkward byte sequences.
  static constexpr std::string_view PIECES[] = {
      "titolo=", "testo=",       "&",   "=",      "+",  "%", "%E2%80%AE", "%00",
      "%C3",     "%F0%9F%98%80", "%ZZ", "titolo", "_=1"};
  std::string query;
  // Whole pieces are appended until the size reaches length, so the query may overrun length by
  // one piece. A length of 0 gives an empty query.
  while (query.size() < length) {
    // One quarter of the draws are escapes, one quarter are fixed pieces, and the remaining half
    // (2 and 3) are lowercase letters.
    switch (random() % 4) {
      case 0: {
        const unsigned byte = random() % 256;
        query += '%';
        query += HEX[byte >> 4];
        query += HEX[byte & 15];
        break;
      }
      case 1:
        query += PIECES[random() % std::size(PIECES)];
        break;
      default:
        query += static_cast<char>('a' + random() % 26);
    }
  }
  return query;
}

// Returns false at the first control or bidi-control code point. Empty text passes.
bool holds_no_control_or_bidi(const std::u32string& text) {
  for (char32_t c : text) {
    if (is_control(c) || is_bidi_control(c)) return false;
  }
  return true;
}

// Four checks: decoding and re-encoding gives back the same bytes, so the text is valid UTF-8; the
// length in code points is within max; no control or bidi characters appear; and trimming changes
// nothing. Queries in messages are cut to 200 characters, because some are a million long.
void expect_clean(const std::string& text, std::size_t max, const std::string& query) {
  const std::u32string decoded = decode_utf8(text);
  EXPECT_EQ(encode_utf8(decoded), text) << "not UTF-8 for " << query.substr(0, 200);
  EXPECT_LE(decoded.size(), max) << query.substr(0, 200);
  EXPECT_TRUE(holds_no_control_or_bidi(decoded)) << query.substr(0, 200);
  EXPECT_EQ(trim_white_space(decoded).size(), decoded.size()) << query.substr(0, 200);
}

class BridgeFuzzTest : public BridgeTest {};

TEST_F(BridgeFuzzTest, AnyNotifyQueryDecodesToCleanLimitedTexts) {
  // A fixed seed repeats the same queries on every run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    // Query lengths run from 0 to 699.
    const std::string query = random_query(random, random() % 700);
    const NotificationText text = decode_notification_request(query);
    expect_clean(text.title, MAX_TITLE_CHARS, query);
    expect_clean(text.body, MAX_BODY_CHARS, query);
    // Even an empty query must yield a non-empty title.
    EXPECT_FALSE(text.title.empty());
    // Stops after the first failing round instead of reporting thousands.
    if (HasFailure()) break;
  }
}

TEST_F(BridgeFuzzTest, ThousandsOfNotifyRequestsPostNoMoreThanTheLimiterAllows) {
  // With permission granted, any refusal comes from the rate limiter alone.
  permission_state().store(NotificationPermission::Granted);
  std::mt19937 random(7);
  const auto start = std::chrono::steady_clock::now();
  test::StderrCapture err;
  int requests = 0;
  for (; requests < 2000; ++requests) {
    // Requests 0, 500, 1000 and 1500 carry a query of a million characters.
    const std::size_t length = requests % 500 == 0 ? 1'000'000 : random() % 400;
    const std::string address =
        "https://suite.example.it/.quadrivia-guscio/notifica?" + random_query(random, length);
    ASSERT_FALSE(handle_navigation(app, base_url, "suite", parsed(address)));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One post per second plus the first. For example, 2.4 s gives 1 + 2.4 = 3.4, truncated to 3.
  const auto allowed = static_cast<std::size_t>(1 + seconds / 1.0);
  // Gives detached notification threads time to post before the counts are read.
  std::this_thread::sleep_for(300ms);
  EXPECT_GE(posted_count(), 1u);
  EXPECT_LE(posted_count(), allowed);
  for (const fake::PostedNotification& note : posted()) {
    expect_clean(note.description.title, MAX_TITLE_CHARS, "posted");
    expect_clean(note.description.body, MAX_BODY_CHARS, "posted");
  }
  // Each of the 2000 requests is either posted or refused with exactly one such line.
  EXPECT_EQ(static_cast<std::size_t>(err.count("[guscio] notifica ignorata: troppo ravvicinata")),
            requests - posted_count());
}

TEST_F(BridgeFuzzTest, BridgeRequestsFloodingInAskTheUserOnce) {
  // Notify and permission addresses alternate, 1000 of each.
  for (int i = 0; i < 2000; ++i) {
    const char* path =
        i % 2 ? "/.quadrivia-guscio/notifica?titolo=x" : "/.quadrivia-guscio/notifiche-permesso";
    ASSERT_FALSE(
        handle_navigation(app, base_url, "suite", parsed(std::string(test::SUITE) + path)));
  }
  // However many requests arrive, only one permission dialog is shown.
  EXPECT_EQ(app->shown_dialogs.size(), 1u);
  // The shown dialog gets an answer before the test ends.
  app->answer_dialog({DialogAnswer::Kind::Custom, "Non ora"});
}

TEST_F(BridgeFuzzTest, ThousandsOfPrintAndOpenRequestsStayWithinTheirLimits) {
  auto suite = app->add_window("suite");
  // Outside addresses find the opener's limiter stamped, so none starts a real program.
  ASSERT_TRUE(rate_limit_allows(open_limiter(), OPEN_INTERVAL, monotonic_now()));
  test::StderrCapture err;
  const auto start = std::chrono::steady_clock::now();
  // 3000 print requests, each with a different query.
  for (int i = 0; i < 3000; ++i) {
    ASSERT_FALSE(handle_navigation(
        app, base_url, "suite",
        parsed("https://suite.example.it/.quadrivia-guscio/stampa?" + std::to_string(i))));
  }
  for (int i = 0; i < 500; ++i) {
    ASSERT_FALSE(handle_navigation(app, base_url, "suite",
                                   parsed("https://altro.example.com/?" + std::to_string(i))));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::this_thread::sleep_for(300ms);
  std::lock_guard lock(suite->mutex);
  EXPECT_GE(suite->prints, 1);
  // At most one print per 1.5 s plus the first. For example, 2 s gives 1 + 1.33, truncated to 2.
  EXPECT_LE(suite->prints, static_cast<int>(1 + seconds / 1.5));
  // Each of the 500 outside addresses is refused with one line.
  EXPECT_EQ(err.count("[guscio] apertura esterna ignorata: troppo ravvicinata"), 500);
}

TEST_F(BridgeFuzzTest, HostileDownloadNamesLandInsideDownloadsUnderDistinctNames) {
  auto window = app->add_window("suite");
  // Proposals include traversal, absolute paths, dot-only and empty names, an embedded NUL,
  // encoded traversal, a bidi override, 4000 characters, invalid UTF-8 and shell-like text.
  const std::string proposals[] = {
      "../../../../etc/passwd",
      "/etc/passwd",
      "..",
      ".",
      "",
      "/",
      "a/../../b",
      "...",
      ". ..",
      ". .",
      "..\\..\\win.ini",
      std::string("nul\0x", 5),
      "%2e%2e%2fx",
      "\u202Egpj.exe",
      std::string(4000, 'a'),
      std::string("\xFF\xFE/\xC0\xAF"),
      "~/.bashrc",
      "$(reboot)",
      "report.pdf",
      "report (3).pdf",
  };
  std::mt19937 random(99);
  std::set<std::filesystem::path> chosen;
  for (int round = 0; round < 40; ++round) {
    for (std::string proposed : proposals) {
      // After the first round each proposal gets one random byte from 1 to 255 appended, never
      // NUL.
      if (round > 0) proposed += static_cast<char>(random() % 255 + 1);
      DownloadEvent event = DownloadRequested{parsed("https://suite.example.it/f"), proposed};
      // handle_download fills in the destination inside the event.
      ASSERT_TRUE(handle_download(base_url, window, event));
      const std::filesystem::path destination = std::get<DownloadRequested>(event).destination;
      EXPECT_EQ(destination.parent_path(), downloads()) << proposed;
      const std::string name = destination.filename().string();
      EXPECT_FALSE(name.empty() || name == "." || name == "..") << proposed;
      EXPECT_EQ(name.find('/'), std::string::npos);
      // Nothing exists at the chosen path yet.
      EXPECT_FALSE(path_exists(destination)) << proposed;
      // All 800 paths (40 rounds × 20 names) must differ even though no file is created, so
      // uniqueness cannot come from the disk alone.
      EXPECT_TRUE(chosen.insert(destination).second) << "given twice: " << destination;
    }
  }
}

TEST_F(BridgeFuzzTest, NothingIsWrittenButThePermissionFile) {
  auto window = app->add_window("suite");
  permission_state().store(NotificationPermission::Granted);
  test::StderrCapture err;  // the limiter's refusals
  std::mt19937 random(3);
  // Each of 300 random queries is sent to both the permission address and the notify address.
  for (int i = 0; i < 300; ++i) {
    const std::string query = random_query(random, random() % 200);
    for (const char* path :
         {"/.quadrivia-guscio/notifiche-permesso?", "/.quadrivia-guscio/notifica?"}) {
      ASSERT_FALSE(handle_navigation(app, base_url, "suite",
                                     parsed(std::string(test::SUITE) + path + query)));
    }
  }
  std::vector<std::filesystem::path> files;
  // Lists everything under the temporary home, then sorts it so it can be compared with a fixed
  // list.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  // Only the Downloads folder, the data folder and the permission file may exist, in sorted order.
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{downloads(), home / "data", data_file()}));
  EXPECT_EQ(test::slurp(data_file()), "si\n");
  // Waits up to 5 s for at least one posted notification before the test ends.
  fake::notification_log().wait_for(1, 5s);
}

}  // namespace
}  // namespace quadrivia
