/*
 * Checks the directory, file-matching and registry helpers on real files in the fixture's own
 * folder. Each test builds what it needs there and looks at the return values and the disk; the
 * registry test reads its value back through a second store opened on the same file, so a value
 * kept in the first store's memory alone would not pass.
 */
#include "app/file_functions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/registry_key.h"
#include "app_fixture.h"

namespace engine::testing {
namespace {

class FileFunctionsTest : public AppFixture {};

TEST_F(FileFunctionsTest, CreateDirectoryTree) {
  EXPECT_TRUE(CreateDirectoryTree(folder_, "a\\b\\c"));
  EXPECT_TRUE(fs::is_directory(folder_ / "a" / "b" / "c"));
  EXPECT_TRUE(CreateDirectoryTree(folder_, "a\\b\\c")) << "again: exists already";
  std::ofstream(folder_ / "a" / "file") << "x";
  EXPECT_FALSE(CreateDirectoryTree(folder_, "a\\file\\d")) << "a file is in the way";
}

TEST_F(FileFunctionsTest, CountMatchingFiles) {
  std::ofstream(folder_ / "one.bmp") << "1";
  std::ofstream(folder_ / "title01.wav") << "2";
  fs::create_directory(folder_ / "sub");
  // Two, although the folder holds three entries: the directory sub does not count as a file.
  EXPECT_EQ(CountMatchingFiles(folder_, "*.*"), 2);
  EXPECT_TRUE(FileExists(folder_, "TITLE01.WAV"));
  EXPECT_FALSE(FileExists(folder_, "sub"));
  EXPECT_EQ(CountMatchingFiles(folder_, "nowhere\\*.*"), 0);
}

TEST_F(FileFunctionsTest, RegistryKeyWritesAndReadsBack) {
  plat::RegistryStore store(folder_ / "KOLVEN.REG");
  CRegistryKey key(store, "HKEY_CURRENT_USER");
  EXPECT_EQ(key.Open("Control Panel\\Desktop", kRegAccessRead), plat::kRegNotFound);
  const char tile[] = "0";
  // The length 2 takes in the terminating zero, which the data read back must hold as well.
  EXPECT_EQ(key.WriteValueArgs("Control Panel\\Desktop", "TileWallpaper", tile, 2, kRegTypeString), 0);
  EXPECT_FALSE(key.IsOpen()) << "closed again: it opened the key itself";
  plat::RegistryStore reread(folder_ / "KOLVEN.REG");
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(reread.GetValue("hkey_current_user\\control panel\\desktop", "tilewallpaper", type, data), 0);
  EXPECT_EQ(type, kRegTypeString);
  EXPECT_EQ(data, (std::vector<uint8_t>{'0', 0}));
  // A key opened by the caller stays open.
  ASSERT_EQ(key.OpenForWrite("Software\\X"), 0);
  EXPECT_EQ(key.WriteValue("ignored", "v", kRegTypeDword, "\1\0\0\0", 4), 0);
  EXPECT_TRUE(key.IsOpen());
}

}  // namespace
}  // namespace engine::testing
