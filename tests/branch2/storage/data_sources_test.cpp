/*
 * Runs the folder, archive and cache data sources against small files written to a temporary
 * folder. Content goes from a folder source's selected file into the cache, whose list is then
 * read directly to check order, eviction and capacity. A current entry is the state behind sizes,
 * offsets and reads: a size of -1 means there is none, while 0 is an empty entry. The archive test
 * drives two archive classes through their common base after checking that each refuses the
 * other's form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branch2/storage/archive_source.h"
#include "branch2/storage/cache_source.h"
#include "branch2/storage/folder_source.h"
#include "fixtures/archive_writer.h"
#include "fixtures/temp_folder.h"

namespace branch2 {
namespace {

using fixtures::ArchiveItem;
using fixtures::BytesOf;

ArchiveItem Item(const std::string& name, const std::string& content) { return {name, BytesOf(content)}; }

// The names in the cache, most recent first.
std::string Order(const CCacheSource& cache) {
  // Each name is followed by a space, the last one too, so expected strings end in a space.
  // Reading the list directly leaves its order as it was, which a Select would change.
  std::string s;
  for (const CCacheSource::Entry& e : cache.m_entries) s += e.name + " ";
  return s;
}

class DataSourcesTest : public ::testing::Test {
 protected:
  fixtures::TempFolder temp_{"vn_b2src"};
  fs::path folder_ = temp_.path();
};

TEST_F(DataSourcesTest, CacheKeepsTheMostRecentFirst) {
  fixtures::WriteFolder(folder_ / "F", {Item("A.X", "aa"), Item("B.X", "bbb"), Item("C.X", "c"), Item("D.X", "")});
  CFolderSource folder;
  ASSERT_TRUE(folder.Open(folder_ / "F", false));
  CCacheSource cache;
  ASSERT_TRUE(cache.Open({}, false));
  // The file must be selected in the folder first, since Add is given the source and takes what is
  // current there.
  auto add = [&](const char* name) { return folder.Select(name) && cache.Add(name, folder); };

  EXPECT_FALSE(add("A.X")) << "a capacity of 0 keeps nothing";
  cache.SetCapacity(3);
  for (const char* n : {"A.X", "B.X", "C.X"}) ASSERT_TRUE(add(n));
  EXPECT_EQ(Order(cache), "C.X B.X A.X ");
  EXPECT_EQ(cache.GetSize(), 1);
  // Case is ignored in the lookup, and a hit moves the entry to the front, so B.X becomes the next
  // to be dropped.
  ASSERT_TRUE(cache.Select("a.x"));
  EXPECT_EQ(Order(cache), "A.X C.X B.X ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cache.GetData()), 2), "aa");
  ASSERT_TRUE(add("D.X"));
  EXPECT_EQ(Order(cache), "D.X A.X C.X ") << "the least recently used one is dropped";
  EXPECT_EQ(cache.GetSize(), 0);
  EXPECT_FALSE(cache.Select("B.X"));
  EXPECT_EQ(cache.GetSize(), 0) << "a miss keeps the current entry";
  EXPECT_FALSE(cache.Select("A")) << "entries are found by the name they were added under";
  ASSERT_TRUE(cache.Select("C.X"));
  cache.SetCapacity(1);
  // Shrinking drops entries from the back. C.X was just selected, so it is in front and stays
  // current with its size of 1.
  EXPECT_EQ(Order(cache), "C.X ");
  EXPECT_EQ(cache.GetSize(), 1);
  cache.SetCapacity(2);
  ASSERT_TRUE(cache.Select("C.X"));
  cache.SetCapacity(0);
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_EQ(cache.GetSize(), -1) << "the current entry went with the others";
  EXPECT_EQ(cache.GetData(), nullptr);

  cache.SetCapacity(2);
  const std::string long_name(64, 'L');
  fixtures::WriteFolder(folder_ / "F", {Item(long_name, "long")});
  ASSERT_TRUE(folder.Select(long_name));
  EXPECT_FALSE(cache.Add(long_name, folder)) << "a name of more than 63 bytes is not kept";
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_FALSE(cache.OpenNew("C.X"));
  cache.Close();
  EXPECT_EQ(cache.EntryCount(), 0u);
}

TEST_F(DataSourcesTest, TheCacheSeeksOnFromTheReadPosition) {
  fixtures::WriteFolder(folder_ / "F", {Item("A.X", "0123456789")});
  CFolderSource folder;
  ASSERT_TRUE(folder.Open(folder_ / "F", false));
  CCacheSource cache;
  cache.Open({}, false);
  cache.SetCapacity(1);
  ASSERT_TRUE(folder.Select("A.X"));
  ASSERT_TRUE(cache.Add("A.X", folder));
  char c = 0;
  // Both seeks add up: 0 + 3 + 3 reads '6' and leaves the position at 7, then -2 gives 5 and reads
  // '5'.
  cache.Seek(3);
  cache.Seek(3);
  cache.Read(&c, 1);
  EXPECT_EQ(c, '6');
  cache.Seek(-2);
  cache.Read(&c, 1);
  EXPECT_EQ(c, '5');
  cache.Seek(100);
  EXPECT_EQ(cache.Skip(0), 10) << "the seek stops at the entry's end";
  EXPECT_EQ(cache.Read(&c, 1), 0u);
  // The variable still held '5', so the 0 shows that a read at the end clears the buffer it could
  // not fill.
  EXPECT_EQ(c, 0);
  // The folder's own seek is absolute.
  folder.Seek(3);
  folder.Seek(3);
  folder.Read(&c, 1);
  EXPECT_EQ(c, '3');
}

TEST_F(DataSourcesTest, ArchivesReadTheirOwnForm) {
  const std::vector<ArchiveItem> items = {Item("A.X", "aaaa"), Item("B.X", "bb")};
  fixtures::WriteBytes(folder_ / "P", fixtures::PackedArchive(items));
  fixtures::WriteBytes(folder_ / "M", fixtures::Sm2Archive(items));
  CPackedArchive packed;
  CMpxArchive mpx;
  EXPECT_FALSE(packed.Open(folder_ / "M", false));
  EXPECT_FALSE(mpx.Open(folder_ / "P", false));
  EXPECT_FALSE(mpx.Open(folder_ / "NONE", false));
  EXPECT_FALSE(packed.Open(folder_, false)) << "a folder is no archive";
  ASSERT_TRUE(packed.Open(folder_ / "P", true));
  ASSERT_TRUE(mpx.Open(folder_ / "M", false));
  EXPECT_EQ(packed.m_hint, plat::AccessHint::kSequential);
  for (CArchiveSource* a : std::vector<CArchiveSource*>{&packed, &mpx}) {
    EXPECT_EQ(a->EntryCount(), 2);
    EXPECT_EQ(a->GetSize(), -1);
    EXPECT_EQ(a->GetOffset(), 0u);
    // An archive finds B.X without its extension and in lower case, unlike the cache, which needs
    // the full name.
    ASSERT_TRUE(a->Select("b"));
    EXPECT_EQ(a->GetSize(), 2);
    EXPECT_EQ(a->GetOffset(), a->m_directory.entries[1].offset);
    EXPECT_FALSE(a->Select("C")) << "a miss keeps the current entry";
    EXPECT_EQ(a->GetSize(), 2);
    EXPECT_FALSE(a->Add("B.X", *a));
    EXPECT_EQ(a->GetData(), nullptr);
    a->Deselect();
    EXPECT_EQ(a->GetSize(), -1);
    a->Close();
    EXPECT_EQ(a->EntryCount(), 0);
    EXPECT_FALSE(a->Select("A.X"));
  }
  CFolderSource folder;
  EXPECT_FALSE(folder.Open(folder_ / "P", false)) << "a file is no folder";
}

}  // namespace
}  // namespace branch2
