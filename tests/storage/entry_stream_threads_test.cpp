// A located entry is read by the music threads while the main thread goes
// on using the set: the reads share nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/temp_folder.h"
#include "storage/archive_set.h"

namespace engine {
namespace {

TEST(EntryStreamThreads, LocatedEntriesAreReadFromSeveralThreads) {
  fixtures::TempFolder t("vn_stream");
  std::string music(64 * 1024, '\0');
  // Multiplying by 7 runs through all 256 byte values before the pattern repeats, so data read
  // from a slightly wrong offset does not compare equal.
  for (size_t i = 0; i < music.size(); ++i) music[i] = static_cast<char>(i * 7);
  fixtures::WriteBytes(t / "WMSC", fixtures::Sm2Archive({{"A.OGG", fixtures::BytesOf("before")},
                                                           {"BGM01.OGG", fixtures::BytesOf(music)},
                                                           {"Z.OGG", fixtures::BytesOf("after")}}));
  CArchiveSet set;
  set.Open(t.path(), "WMSC", "ogg", 0);
  // Two streams on the same entry: a is shared by two threads and b has a thread to itself, so
  // sharing one stream and using separate ones are both exercised.
  std::unique_ptr<IEntryStream> a = set.Locate("BGM01");
  std::unique_ptr<IEntryStream> b = set.Locate("BGM01.OGG");
  ASSERT_TRUE(a && b);
  // Each thread gets its own flag to clear, so the flags need no lock. The different steps make
  // the reads overlap at shifting offsets.
  auto reader = [&music](const IEntryStream* s, size_t step, bool* ok) {
    std::vector<char> buf(step);
    for (uint32_t at = 0; at < s->Size(); at += static_cast<uint32_t>(step)) {
      size_t got = s->ReadAt(at, buf.data(), buf.size());
      if (got == 0 || music.compare(at, got, buf.data(), got) != 0) *ok = false;
    }
    if (s->ReadAt(s->Size(), buf.data(), 1) != 0) *ok = false;
  };
  bool ok[3] = {true, true, true};
  std::thread t1(reader, a.get(), 1000, &ok[0]);
  std::thread t2(reader, a.get(), 4096, &ok[1]);
  std::thread t3(reader, b.get(), 333, &ok[2]);
  // The main thread goes on with the set meanwhile.
  for (int i = 0; i < 50; ++i) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(set.LoadFile(i % 2 ? "A" : "Z", true, out));
  }
  // The threads use music, the streams and the flags of this function, so they must end before the
  // flags are read and the locals go away.
  t1.join();
  t2.join();
  t3.join();
  EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
}

}  // namespace
}  // namespace engine
