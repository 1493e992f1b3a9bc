#include "platform/messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace plat {
namespace {

TEST(MessageQueue, PostsFromAnotherThreadArriveInOrder) {
  MessageQueue q;
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) q.Post(Message{MsgKind::kPrivate, 0x441, 0, 0, 0, static_cast<uintptr_t>(i)});
  });
  int next = 0;
  while (next < 1000) {
    Message m;
    if (!q.Take(m)) {
      q.WaitReal(5);
      continue;
    }
    ASSERT_EQ(m.code, 0x441u);
    ASSERT_EQ(m.wparam, static_cast<uintptr_t>(next));
    ++next;
  }
  t.join();
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace plat
