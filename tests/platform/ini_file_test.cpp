/*
 * Checks that IniFile reads values by the rules of the Windows private-profile calls and that a
 * write leaves the rest of the text as it was. Each test builds the file from a string, and the
 * writing tests compare the whole result through Bytes(), so a changed line ending shows up too.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(IniFile, ReadsLikeThePrivateProfileFunctions) {
  IniFile ini(
      "; comment\r\n"
      "[StartUpInfo]\r\n"
      "  title =  \"Quoted Title\"  \r\n"
      "KEY=abc\r\n"
      "[gameinfo]\r\n"
      "UserSetup=1,2,3\r\n"
      "Empty=\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    size_t size;
    const char* want;
  } cases[] = {
      {"StartUpInfo", "TITLE", "x", 260, "Quoted Title"},  // case-insensitive key, trimmed, unquoted
      {"STARTUPINFO", "key", "", 260, "abc"},              // case-insensitive section
      {"GameInfo", "UserSetup", "", 4, "1,2"},             // cut to size - 1
      {"GameInfo", "Empty", "d", 10, ""},                  // present but empty: no default
      {"GameInfo", "Missing", "dflt", 10, "dflt"},
      {"Nope", "TITLE", "NoTitle", 260, "NoTitle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.GetString(c.section, c.key, c.def, c.size), c.want) << c.section << "/" << c.key;
  }
}

TEST(IniFile, WriteKeepsEveryOtherByte) {
  // A CP932 title (0x83 0x5C has a backslash as trail byte) and LF-only lines elsewhere.
  const std::string original =
      "[StartUpInfo]\r\nTITLE=\x83\x5C\x83\x74\x83\x67\r\n\r\n[Other]\nx=1\n[GameInfo]\r\nWndPos=1,2\r\n\r\n";
  IniFile ini(original);
  // WndPos exists and is replaced in place; UserSetup does not, so it goes after the section's
  // last entry and before the blank line that follows.
  ini.SetString("GameInfo", "WndPos", "3,4");
  ini.SetString("GameInfo", "UserSetup", "0,1,1,1,128,128,128,3,1");
  EXPECT_EQ(ini.Bytes(),
            "[StartUpInfo]\r\nTITLE=\x83\x5C\x83\x74\x83\x67\r\n\r\n[Other]\nx=1\n[GameInfo]\r\nWndPos=3,4\r\n"
            "UserSetup=0,1,1,1,128,128,128,3,1\r\n\r\n");
}

TEST(IniFile, WriteCreatesMissingSectionAfterUnterminatedLastLine) {
  IniFile ini("[A]\r\nk=v");
  // The last line has no line end, so one must be added first, or the new header would run on from
  // "k=v".
  ini.SetString("GameInfo", "WndPos", "5,6");
  EXPECT_EQ(ini.Bytes(), "[A]\r\nk=v\r\n[GameInfo]\r\nWndPos=5,6\r\n");
  EXPECT_EQ(ini.GetString("gameinfo", "wndpos", "", 16), "5,6");
}

TEST(IniFile, TextCheck) {
  EXPECT_TRUE(IniFile::LooksLikeText("[a]\r\nb=\x82\xA0\t\n"));
  // The length is given because the bytes contain a null, at which a plain C string would end.
  EXPECT_FALSE(IniFile::LooksLikeText(std::string("MZ\x90\0\x03", 5)));
}

}  // namespace
}  // namespace plat
