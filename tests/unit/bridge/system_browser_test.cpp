/*
 * Tests open_with, which starts an opener program with one address and returns without waiting for
 * it. OpenerRecorder writes a shell script that records what the opener received, and the tests
 * read that record back. The opens share one rate limiter across callers, so each test resets the
 * bridge state first. The tests cover hostile address text, reaping of the opener, refusal of
 * opens that come too close together, and the log lines when the opener cannot start.
 */
#include "bridge/system_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bridge/rate_limiter.h"
#include "bridge_test_support.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;

// A stand-in for the system opener that writes its process id, its argument count and its
// arguments, separated by NUL bytes, then moves the record into place in one step.
class OpenerRecorder {
 public:
  // The script runs `before` first, then writes the record to a temporary file and renames it, so
  // wait_for_record never reads a half-written record. NUL separators let any argument, quotes,
  // spaces and tabs included, be split back exactly.
  explicit OpenerRecorder(std::string_view before = "") {
    script_ = dir_ / "opener.sh";
    record_ = dir_ / "record";
    test::spit(script_, "#!/bin/sh\n" + std::string(before) +
                            "\n{ printf '%s\\0' \"$$\" \"$#\"; printf '%s\\0' \"$@\"; } > '" +
                            record_.string() + ".tmp' && mv '" + record_.string() + ".tmp' '" +
                            record_.string() + "'\n");
    ::chmod(script_.c_str(), 0755);
  }

  std::string program() const { return script_.string(); }

  // pid, argc, then the arguments; empty when nothing came within the timeout.
  std::vector<std::string> wait_for_record(std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms until the record file appears or the deadline passes.
    while (!std::filesystem::exists(record_)) {
      if (std::chrono::steady_clock::now() > deadline) return {};
      std::this_thread::sleep_for(10ms);
    }
    const std::string raw = test::slurp(record_);
    // Removing the record lets the same recorder wait for the next open.
    std::filesystem::remove(record_);
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits at each NUL. The record ends with a NUL, so no empty trailing field is produced:
    // "123\0" "1\0" "url\0" gives three fields.
    for (std::size_t end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1) {
      fields.push_back(raw.substr(start, end - start));
    }
    return fields;
  }

 private:
  test::TempDir dir_;
  std::filesystem::path script_;
  std::filesystem::path record_;
};

class SystemBrowserTest : public ::testing::Test {
 protected:
  // Clears the shared limiter so an open from an earlier test does not refuse this test's first
  // one.
  void SetUp() override { reset_bridge_state_for_tests(); }
};

TEST_F(SystemBrowserTest, TheAddressArrivesAsExactlyOneArgument) {
  OpenerRecorder opener;
  // The texts hold shell metacharacters, quotes, a tab and a 100,000-character query. Each must
  // arrive unchanged as the single argument: record[1], the count, is "1" and record[2] is the
  // text.
  const std::string texts[] = {
      "https://esterno.example.com/",
      "https://x.example.com/a;b;rm -rf ~;c?q=1&r=2",
      "https://x.example.com/'\"$(id)`id`\\ spazio\t|&&>out<in",
      "mailto:a@b.it?subject=Ciao%20a%20tutti&body=x",
      "https://x.example.com/?" + std::string(100'000, 'q'),
      "tel:+39 06 1234",
  };
  for (const std::string& text : texts) {
    // Without this reset the limiter would refuse every text after the first.
    reset_bridge_state_for_tests();
    open_with(opener.program(), text);
    const std::vector<std::string> record = opener.wait_for_record();
    ASSERT_EQ(record.size(), 3u) << text.substr(0, 80);
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], text);
  }
}

TEST_F(SystemBrowserTest, ReturnsAtOnceAndReapsTheOpenerWhenItEnds) {
  // The sleep delays the record, so returning within 500 ms shows open_with does not wait for the
  // opener.
  OpenerRecorder opener("sleep 1");
  const auto before = std::chrono::steady_clock::now();
  open_with(opener.program(), "https://lento.example.com/");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);

  const std::vector<std::string> record = opener.wait_for_record();
  ASSERT_EQ(record.size(), 3u);
  // Once waited for, the opener leaves no zombie behind.
  const std::filesystem::path proc = "/proc/" + record[0];
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(std::filesystem::exists(proc));
}

TEST_F(SystemBrowserTest, OpensAreLimitedAcrossCallers) {
  OpenerRecorder opener;
  test::StderrCapture err;
  open_with(opener.program(), "https://uno.example.com/");
  // The second open comes too soon: it is refused with one log line, and no second record arrives
  // within 300 ms.
  open_with(opener.program(), "https://due.example.com/");
  const std::vector<std::string> record = opener.wait_for_record();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[2], "https://uno.example.com/");
  EXPECT_TRUE(opener.wait_for_record(300ms).empty());
  EXPECT_EQ(err.count("[guscio] apertura esterna ignorata: troppo ravvicinata"), 1);
}

TEST_F(SystemBrowserTest, AnOpenerThatCannotStartIsLoggedAndStillStampsTheLimiter) {
  test::StderrCapture err;
  // The failed start is logged with the system's error text and still stamps the limiter, so the
  // second call is refused as too close rather than tried again.
  open_with("/nonexistent/opener", "https://esterno.example.com/");
  open_with("/nonexistent/opener", "https://esterno.example.com/");
  const std::vector<std::string> lines = err.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "[guscio] non riesco ad aprire il browser del sistema: No such file or directory");
  EXPECT_EQ(lines[1], "[guscio] apertura esterna ignorata: troppo ravvicinata");
}

}  // namespace
}  // namespace quadrivia
