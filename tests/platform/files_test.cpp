/*
 * Builds a small game folder on disk and checks name lookup inside it, whole-file reads and
 * writes, and what happens when names or links point elsewhere. A shared fixture sets up the tree
 * before each test that uses it and deletes it afterwards, so no test sees another's files. The
 * later tests add links of their own and then look at whether the call was refused, what became of
 * the name, and whether the file outside still reads as before.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/file_ops.h"
#include "platform/registry.h"

namespace plat {
namespace {

// The process id and test name in the root keep runs at the same time apart. Inside it, game is
// the folder under test, and outside.txt sits beside it as the file that must not be reached.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vn_files_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A leftover tree must go first: create_symlink throws when the link is already there.
    fs::remove_all(root_);
    fs::create_directories(root_ / "game" / "Data");
    std::ofstream(root_ / "game" / "Data" / "title01.wav") << "x";
    std::ofstream(root_ / "outside.txt") << "secret";
    fs::create_symlink(root_ / "outside.txt", root_ / "game" / "link.txt");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(FilesTest, ResolvesCaseInsensitivelyWithBackslashes) {
  fs::path game = root_ / "game";
  auto p = ResolveInFolder(game, "DATA\\TITLE01.WAV");
  ASSERT_TRUE(p);
  // The path comes back in the spelling on disk, not the one asked for.
  EXPECT_EQ(p->filename(), "title01.wav");
  EXPECT_TRUE(ResolveInFolder(game, "data/Title01.Wav"));
  EXPECT_FALSE(ResolveInFolder(game, "data\\missing.wav"));
}

TEST_F(FilesTest, RefusesNamesThatLeaveTheFolder) {
  fs::path game = root_ / "game";
  // The last literal is split because \x01b would be read as one hex escape; it puts a control
  // character in the name.
  for (const char* bad : {"..\\outside.txt", "/etc/passwd", "\\etc\\passwd", "Data\\..\\..\\outside.txt",
                          "link.txt", "", "a\x01" "b"}) {
    EXPECT_FALSE(ResolveInFolder(game, bad)) << bad;
  }
}

TEST_F(FilesTest, PlainFileNames) {
  EXPECT_TRUE(IsPlainFileName("MOVIE01.AVI"));
  EXPECT_TRUE(IsPlainFileName("\x83\x5C.BMP"));  // trail byte 0x5C is not a separator
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "c:x", "a\nb"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST_F(FilesTest, PathForWriteReusesAnExistingSpelling) {
  fs::path game = root_ / "game";
  EXPECT_EQ(PathForWrite(game, "DATA")->filename(), "Data");
  // No such entry exists, so the name is kept as given.
  EXPECT_EQ(PathForWrite(game, "KOLVEN.SAV")->filename(), "KOLVEN.SAV");
  EXPECT_FALSE(PathForWrite(game, "..\\x"));
}

// *.* also takes a name without a dot, and each ? before a dot needs a character of its own:
// shot01 has two after SHOT where three are asked for.
TEST(FilePattern, MatchesLikeTheSystemSearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "a.txt", true},     {"*.*", "noext", true},         {"*.BMP", "shot001.bmp", true},
      {"SHOT???.BMP", "shot01.bmp", false}, {"SHOT???.BMP", "SHOT123.BMP", true}, {"a*", "b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, WholeFileWriteReplacesAtomically) {
  fs::path f = root_ / "f.bin";
  ASSERT_TRUE(WriteWholeFile(f, "abc", 3));
  // Shorter than the first text, so a write that failed to drop the old content would read back as
  // dec.
  ASSERT_TRUE(WriteWholeFile(f, "de", 2));
  std::string s;
  ASSERT_TRUE(ReadWholeFile(f, s));
  EXPECT_EQ(s, "de");
  EXPECT_FALSE(fs::exists(root_ / "f.bin.tmp"));
  EXPECT_FALSE(WriteWholeFile(root_ / "no" / "such" / "dir", "x", 1));
}

// What a game folder's own names may not do to the player's files: every
// open for writing of the real file layer refuses a link, every write
// refuses a file whose owner took the write permission away (root
// included), and a read follows a link only inside its folder.
class HostileFolderTest : public FilesTest {
 protected:
  fs::path Game(const char* name) const { return root_ / "game" / name; }
  std::string Outside() const {
    std::string s;
    ReadWholeFile(root_ / "outside.txt", s);
    return s;
  }
};

TEST_F(HostileFolderTest, NoOpenForWritingFollowsALink) {
  fs::create_symlink(root_ / "missing.txt", Game("dangling.txt"));
  for (const char* name : {"link.txt", "dangling.txt"})
    for (OpenMode mode : {OpenMode::kReadWrite, OpenMode::kCreate, OpenMode::kCreateTruncate}) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(static_cast<int>(mode)));
      // Cleared so that an ELOOP from an earlier round cannot pass for this one's.
      errno = 0;
      EXPECT_LT(PosixFileOps().Open(Game(name), mode), 0);
      EXPECT_EQ(errno, ELOOP);
    }
  EXPECT_EQ(Outside(), "secret");
  EXPECT_FALSE(fs::exists(root_ / "missing.txt")) << "nothing made where a dangling link points";
}

TEST_F(HostileFolderTest, AReadFollowsALinkOnlyInsideItsFolder) {
  // The relative target is resolved from the link's own folder, so it ends at
  // game/Data/title01.wav.
  fs::create_symlink("Data/title01.wav", Game("inside.wav"));
  const int in = PosixFileOps().Open(Game("inside.wav"), OpenMode::kRead);
  EXPECT_GE(in, 0);
  if (in >= 0) PosixFileOps().Close(in);
  errno = 0;
  EXPECT_LT(PosixFileOps().Open(Game("link.txt"), OpenMode::kRead), 0);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(LinkLeadsOut(Game("link.txt")));
  EXPECT_FALSE(LinkLeadsOut(Game("inside.wav")));
  EXPECT_FALSE(LinkLeadsOut(Game("Data")));
}

TEST_F(HostileFolderTest, AFileWithoutTheOwnersWritePermissionIsNeverWritten) {
  const fs::path f = Game("save.bin");
  std::ofstream(f) << "kept";
  fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (OpenMode mode : {OpenMode::kReadWrite, OpenMode::kCreate, OpenMode::kCreateTruncate}) {
    errno = 0;
    EXPECT_LT(PosixFileOps().Open(f, mode), 0) << static_cast<int>(mode);
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_FALSE(WriteWholeFile(f, "new", 3));
  std::string s;
  ASSERT_TRUE(ReadWholeFile(f, s));
  EXPECT_EQ(s, "kept") << "not cut, not replaced";
  EXPECT_FALSE(fs::exists(Game("save.bin.tmp")));
  const int r = PosixFileOps().Open(f, OpenMode::kRead);
  EXPECT_GE(r, 0) << "still read";
  if (r >= 0) PosixFileOps().Close(r);
}

TEST_F(HostileFolderTest, AReplacedLinkBecomesAFileOfItsOwn) {
  // The name and its temporary are both links out of the folder.
  fs::create_symlink(root_ / "outside.txt", Game("f.bin.tmp"));
  // The write swaps the name itself, so the link gives way to a regular file instead of being
  // written through.
  ASSERT_TRUE(WriteWholeFile(Game("link.txt"), "new", 3));
  EXPECT_FALSE(fs::is_symlink(Game("link.txt")));
  std::string s;
  ASSERT_TRUE(ReadWholeFile(Game("link.txt"), s));
  EXPECT_EQ(s, "new");
  ASSERT_TRUE(WriteWholeFile(Game("f.bin"), "abc", 3));
  EXPECT_FALSE(fs::exists(Game("f.bin.tmp")));
  EXPECT_EQ(Outside(), "secret") << "what the links named is as it was";
}

TEST_F(HostileFolderTest, TheRegistryFileLinkedOutIsNotReadAndIsReplaced) {
  RegistryStore store(Game("link.txt"));
  EXPECT_FALSE(store.KeyExists("HKCU\\Software"));
  // CreateKey has to save at once: the second store below reads the file while this one is still
  // alive.
  ASSERT_EQ(store.CreateKey("HKCU\\Software"), kRegOk);
  EXPECT_FALSE(fs::is_symlink(Game("link.txt")));
  EXPECT_EQ(Outside(), "secret");
  RegistryStore again(Game("link.txt"));
  EXPECT_TRUE(again.KeyExists("HKCU\\Software")) << "the program's own file, read back";
}

TEST_F(HostileFolderTest, APictureFolderThatLinksOutIsTold) {
  fs::create_directories(root_ / "pictures");
  fs::create_symlink(root_ / "pictures", Game("BMP"));
  fs::create_directories(Game("Own"));
  EXPECT_TRUE(LeadsOutOf(root_ / "game", Game("BMP")));
  // The picture need not exist; the linked folder above it decides.
  EXPECT_TRUE(LeadsOutOf(root_ / "game", Game("BMP") / "SHOT000.bmp"));
  EXPECT_FALSE(LeadsOutOf(root_ / "game", Game("Own")));
  EXPECT_FALSE(LeadsOutOf(root_ / "game", root_ / "pictures")) << "a folder outside, chosen as such";
}

}  // namespace
}  // namespace plat
