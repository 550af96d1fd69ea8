// Shared pieces of the windows tests: a fake application as the shell sees it, the suite's
// parsed base address, and standard error captured for the "[guscio]" lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "build_settings.h"
#include "fake/fake_platform.h"
#include "platform/url.h"

namespace quadrivia::test {

inline std::shared_ptr<fake::FakeApp> make_fake_app() {
  AppConfig config;
  config.product_name = "Quadrivia Suite";
  config.version = Version{0, 1, 0, "", ""};
  return fake::FakeApp::make(std::move(config));
}

inline Url parse_or_die(std::string_view text) {
  Result<Url> url = parse_url(text);
  if (!url) throw std::runtime_error("test address does not parse: " + std::string(text));
  return url.value();
}

// The suite's base address as the menu commands parse it, ending in "/".
inline Url suite_base() { return parse_or_die(QUADRIVIA_SUITE_URL); }

inline std::string suite_address(std::string_view path) {
  Result<Url> url = join_url(path, suite_base());
  if (!url) throw std::runtime_error("path does not join: " + std::string(path));
  return url->text();
}

// Captures everything written to standard error while it lives (GoogleTest's capture; the
// bridge tests' StderrCapture, a different class, also waits for other threads' lines).
class CapturedStderr {
 public:
  CapturedStderr() { testing::internal::CaptureStderr(); }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;
  ~CapturedStderr() {
    if (!taken_) testing::internal::GetCapturedStderr();
  }
  std::string take() {
    taken_ = true;
    return testing::internal::GetCapturedStderr();
  }

 private:
  bool taken_ = false;
};

}  // namespace quadrivia::test
