// Shared pieces of the bridge's unit tests: a fake application with its own folders, a
// clean process-wide state per test, and standard error read back as lines.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bridge/bridge_state_reset.h"
#include "fake/fake_platform.h"
#include "platform/url.h"
#include "unit/startup/temp_dir.h"

namespace quadrivia::test {

inline constexpr std::string_view SUITE = "https://suite.example.it";
inline constexpr std::string_view IDENTIFIER = "it.quadrivia.suite.guscio";

inline Url parsed(std::string_view text) {
  Result<Url> url = parse_url(text);
  if (!url) throw std::runtime_error("test address does not parse: " + std::string(text));
  return url.value();
}

// Redirects file descriptor 2 into a pipe drained by a thread, so that lines written with
// write(2) from any thread are caught, and nothing on the way is a regular file.
class StderrCapture {
 public:
  StderrCapture() {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe failed");
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds_[1], STDERR_FILENO);
    ::close(fds_[1]);
    reader_ = std::thread([this] {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
        std::lock_guard lock(mutex_);
        text_.append(buffer, static_cast<std::size_t>(got));
      }
    });
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  ~StderrCapture() { stop(); }

  // Lines written from other threads arrive when they arrive: wait for one.
  bool wait_for(std::string_view needle, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (text_.find(needle) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Everything written so far; capturing ends.
  const std::string& text() {
    stop();
    return text_;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string_view rest = text();
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      out.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return out;
  }
  long count(std::string_view line) {
    const std::vector<std::string> all = lines();
    return std::count(all.begin(), all.end(), std::string(line));
  }

 private:
  void stop() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);  // closes the pipe's last write end
    ::close(saved_);
    saved_ = -1;
    reader_.join();
    ::close(fds_[0]);
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string text_;
};

// A fresh process as far as the bridge is concerned, and an application whose data and
// Downloads folders lie in a temporary directory of the test's own.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_bridge_state_for_tests();
    fake::notification_log().reset();
    AppConfig config;
    config.product_name = "Quadrivia Suite";
    config.bundle_identifier = std::string(IDENTIFIER);
    app = fake::FakeApp::make(std::move(config));
    app->data_dir = home / "data";
    app->downloads = home / "Downloads";
    std::filesystem::create_directories(home / "Downloads");
  }

  std::filesystem::path data_file() const { return home / "data" / "notifiche.txt"; }
  std::filesystem::path downloads() const { return home / "Downloads"; }

  std::size_t posted_count() {
    auto& log = fake::notification_log();
    std::lock_guard lock(log.mutex);
    return log.posted.size();
  }
  std::vector<fake::PostedNotification> posted() {
    auto& log = fake::notification_log();
    std::lock_guard lock(log.mutex);
    return log.posted;
  }
  // Notification threads are detached: give a refused or dropped one time to show up if it
  // wrongly got through.
  bool nothing_more_posted(std::size_t expected) {
    return !fake::notification_log().wait_for(expected + 1, std::chrono::milliseconds(300)) &&
           posted_count() == expected;
  }

  TempDir home;
  Url base_url = parsed(SUITE);
  std::shared_ptr<fake::FakeApp> app;
};

}  // namespace quadrivia::test
