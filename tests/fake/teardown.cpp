// After every unit test, the fake platform lets go of the callbacks the test never ran
// (see fake::drop_pending_callbacks), so a leak checker at exit reports real leaks only.
#include <gtest/gtest.h>

#include "fake/fake_platform.h"

namespace {

class DropPendingCallbacks final : public ::testing::EmptyTestEventListener {
  // Runs after the test's fixture is gone: whatever is still alive is held by the fake.
  void OnTestEnd(const ::testing::TestInfo&) override { quadrivia::fake::drop_pending_callbacks(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingCallbacks);
  return true;
}();

}  // namespace
