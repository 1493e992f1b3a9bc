#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace plat {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vn_files_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  EXPECT_EQ(p->filename(), "title01.wav");
  EXPECT_TRUE(ResolveInFolder(game, "data/Title01.Wav"));
  EXPECT_FALSE(ResolveInFolder(game, "data\\missing.wav"));
}

TEST_F(FilesTest, RefusesNamesThatLeaveTheFolder) {
  fs::path game = root_ / "game";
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
  EXPECT_EQ(PathForWrite(game, "KOLVEN.SAV")->filename(), "KOLVEN.SAV");
  EXPECT_FALSE(PathForWrite(game, "..\\x"));
}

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
  ASSERT_TRUE(WriteWholeFile(f, "de", 2));
  std::string s;
  ASSERT_TRUE(ReadWholeFile(f, s));
  EXPECT_EQ(s, "de");
  EXPECT_FALSE(fs::exists(root_ / "f.bin.tmp"));
  EXPECT_FALSE(WriteWholeFile(root_ / "no" / "such" / "dir", "x", 1));
}

}  // namespace
}  // namespace plat
