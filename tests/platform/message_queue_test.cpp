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

// Every post calls the wake hook (with the message queued), so a sleeper
// that the queue itself does not wake hears of it.
TEST(MessageQueue, EveryPostCallsTheWakeHook) {
  MessageQueue q;
  int wakes = 0;
  q.SetWakeHook([&] { ++wakes; });
  q.Post(Message{MsgKind::kRaise});
  std::thread t([&] { q.Post(Message{MsgKind::kClose}); });
  t.join();
  EXPECT_EQ(wakes, 2);
  q.SetWakeHook(nullptr);
  q.Post(Message{MsgKind::kClose});
  EXPECT_EQ(wakes, 2) << "no hook, no call";
  Message m;
  ASSERT_TRUE(q.Take(m));
  EXPECT_EQ(m.kind, MsgKind::kRaise);
}

}  // namespace
}  // namespace plat
