#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace plat {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vn_instance_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    ::setenv("VN_INSTANCE_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VN_INSTANCE_DIR");
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

// The first copy sleeps on its socket until a second one asks it to come to
// the front; the request arrives as a message, and letting go ends the
// listener at once, asleep or not.
TEST_F(SingleInstanceTest, ASecondCopyRaisesTheFirstAndReleaseEndsTheListener) {
  MessageQueue queue;
  SingleInstance first;
  ASSERT_EQ(first.Acquire("title", &queue), SingleInstance::Result::kFirst);
  SingleInstance second;
  EXPECT_EQ(second.Acquire("title", nullptr), SingleInstance::Result::kOtherRuns);
  Message m;
  const auto start = std::chrono::steady_clock::now();
  while (!queue.Take(m) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) queue.WaitReal(50);
  EXPECT_EQ(m.kind, MsgKind::kRaise);
  const auto release = std::chrono::steady_clock::now();
  first.Release();
  EXPECT_LT(std::chrono::steady_clock::now() - release, std::chrono::seconds(1));
  SingleInstance third;
  EXPECT_EQ(third.Acquire("title", &queue), SingleInstance::Result::kFirst) << "the lock was let go";
}

}  // namespace
}  // namespace plat
