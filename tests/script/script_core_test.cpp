#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/idle_services.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::LengthForm;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// LoadCode wraps the bytes in a scenario without labels, so offset 0 of `code` is pc 0. It calls
// LoadScenario directly and does not go through the start that ResumeWait performs.
class ScriptCoreTest : public ScriptFixture {
 protected:
  // A context whose START scenario is exactly `code`.
  std::unique_ptr<CScriptContext> LoadCode(const Bytes& code) {
    ScenarioWriter w;
    w.Raw(code);
    WriteScenarios({{"START", w.Build()}});
    auto s = MakeContext();
    EXPECT_TRUE(s->LoadScenario("START"));
    return s;
  }
};

// Takes a view so that bytes after an embedded zero survive. Such literals must come in as a
// std::string with an explicit length, because a bare "AB\0CD" would end at its first zero.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each case runs one reader at pc 0 of a new context and compares the result, the pc and whether
// the script stopped. Numbers are compared as decimal text so that one table can hold all the
// readers.
TEST_F(ScriptCoreTest, OperandReaders) {
  struct Case {
    const char* what;
    Bytes code;
    std::function<std::string(CScriptContext&)> read;
    std::string want;
    uint32_t pc_after;
    bool stops = false;
  };
  auto name = [](CScriptContext& s) {
    char out[14];
    // The filling leaves no zero in the buffer, so the reader has to write the terminator itself:
    // 13 name bytes and the zero make 14.
    std::memset(out, 'x', sizeof out);
    s.ReadName(out);
    return std::string(out);
  };
  auto long_name = [](CScriptContext& s) {
    char out[29];
    // The same check for the long name, 28 bytes and the zero.
    std::memset(out, 'x', sizeof out);
    s.ReadLongName(out);
    return std::string(out);
  };
  auto line = [](int32_t max) { return [max](CScriptContext& s) { return s.ReadLine(max); }; };
  auto to_buffer = [](int32_t max) {
    return [max](CScriptContext& s) {
      // With max 0 the buffer is a single 'x'. The std::string supplies its own zero behind it, so
      // a result of "x" means that the reader wrote nothing.
      std::string out(static_cast<size_t>(max < 1 ? 1 : max + 1), 'x');
      s.ReadLineToBuffer(out.data(), max);
      return std::string(out.c_str());
    };
  };
  auto num = [](auto f) { return [f](CScriptContext& s) { return std::to_string(f(s)); }; };
  // The value bytes {7, 0, 0, 0x80} form 0x80000007: the top bit selects a variable, the rest is
  // its number, 7. A full 13-byte name and one of 12 bytes with its zero both move the pc by 13. A
  // line cut at 3 moves it by 4, so of "ABCDEF" the D is lost and the next read starts at E. The
  // two line readers differ on an empty line: ReadLine stays on the terminator, ReadLineToBuffer
  // passes it. The int past the code must give 0 although zero bytes follow the code in m_code;
  // reading into them would give 0x0201, or 513.
  const Case cases[] = {
      {"byte", {0xFE, 1}, num([](CScriptContext& s) { return s.ReadByte(); }), "254", 1},
      {"word, little-endian", {0x34, 0x12}, num([](CScriptContext& s) { return s.ReadWord(); }), "4660", 2},
      {"int, little-endian", {0xFE, 0xFF, 0xFF, 0xFF}, num([](CScriptContext& s) { return s.ReadInt(); }), "-2", 4},
      {"value: a variable", {7, 0, 0, 0x80}, num([](CScriptContext& s) { s.m_variables->Set(7, 99); return s.ReadValue(); }), "99", 4},
      {"name", B(std::string("AB\0CD", 5)), name, "AB", 3},
      {"name of 13 bytes without a zero", B("ABCDEFGHIJKLMNO"), name, "ABCDEFGHIJKLM", 13},
      {"name of 12 bytes and a zero", B(std::string("ABCDEFGHIJKL\0Z", 14)), name, "ABCDEFGHIJKL", 13},
      {"long name of 28 bytes", B(std::string(30, 'L')), long_name, std::string(28, 'L'), 28},
      {"line up to a zero", B(std::string("ABC\0X", 5)), line(10), "ABC", 4},
      {"line up to a carriage return", B("ABC\rX"), line(10), "ABC", 4},
      {"empty line: the pc stays on its terminator", B(std::string("\0X", 2)), line(10), "", 0},
      {"line with max 0", B(std::string("AB\0", 3)), line(0), "", 0},
      {"line longer than max: one byte more is stepped over", B(std::string("ABCDEF\0", 7)), line(3), "ABC", 4},
      {"line to buffer", B(std::string("AB\0X", 4)), to_buffer(10), "AB", 3},
      {"empty line to buffer: past the terminator", B(std::string("\0X", 2)), to_buffer(10), "", 1},
      {"full buffer is terminated", B(std::string("ABCDEF\0", 7)), to_buffer(3), "ABC", 4},
      {"line to buffer with max 0 steps one byte", B("AB"), to_buffer(0), "x", 1},
      {"peek", B("ABC\rD"), num([](CScriptContext& s) { return s.PeekLineLength(); }), "3", 0},
      {"peek at the code's end", B("ABC"), num([](CScriptContext& s) { return s.PeekLineLength(); }), "3", 0},
      {"int past the code", {1, 2}, num([](CScriptContext& s) { return s.ReadInt(); }), "0", 0, true},
      {"name running off the code", B("ABC"), name, "ABC", 3, true},
      {"line running off the code", B("ABC"), line(10), "", 0, true},
      {"line to buffer running off the code", B("ABC"), to_buffer(10), "ABC", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t boxes = platform_->boxes().size();
    auto s = LoadCode(c.code);
    EXPECT_EQ(c.read(*s), c.want);
    EXPECT_EQ(s->m_pc, c.pc_after);
    EXPECT_EQ(s->m_stopped, c.stops ? 1u : 0u);
    EXPECT_EQ(platform_->boxes().size(), boxes + (c.stops ? 1 : 0));
    if (c.stops) {
      EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("このシナリオは実行できません。"));
      // The stop is lasting: the first bad read shows the box, and further reads must neither move
      // on nor add another.
      EXPECT_EQ(s->ReadInt(), 0) << "once stopped, reads give 0 and show nothing more";
      EXPECT_EQ(platform_->boxes().size(), boxes + 1);
    }
  }
}

TEST_F(ScriptCoreTest, AnEmptyTextLeavesTheNextOperandOnItsTerminator) {
  // Opcode 179's operands: val, text, u8. With an empty text the u8 is read
  // from the text's terminator.
  ScenarioWriter w;
  // The pc starts at 2, behind the opcode and the length byte. The value takes it to 6, the empty
  // text leaves it there, the first ReadByte takes the terminator at 6 and the second the 9 at 7.
  w.Op(179, Operands().Val(5).Text("").U8(9));
  auto s = LoadCode(w.Code());
  s->m_pc = 2;
  EXPECT_EQ(s->ReadValue(), 5);
  EXPECT_EQ(s->ReadLine(100), "");
  EXPECT_EQ(s->ReadByte(), 0);
  EXPECT_EQ(s->ReadByte(), 9);
}

// The instructions start at 0, 261, 263 and 265, and the code ends at 268. In the long form the
// first length byte has its top bit set and its other bits count 256 each: 0x81 0x05 is 1 * 256 +
// 5 = 261. The length includes the header, which is 3 bytes in the long form and 2 in the short.
TEST_F(ScriptCoreTest, InstructionLengths) {
  ScenarioWriter w;
  w.Op(11, Operands().Raw(Bytes(258, 0)), LengthForm::kLong);  // 0x81 0x05: 261 bytes
  w.Op(12);
  w.OpWithLength(13, Operands(), 1, LengthForm::kShort);
  w.OpWithLength(14, Operands().U8(1), 9, LengthForm::kShort);
  auto s = LoadCode(w.Code());
  uint8_t op = 0;
  uint32_t length = 0, header = 0;
  ASSERT_TRUE(s->DecodeInstruction(0, op, length, header));
  EXPECT_EQ(s->m_code[1], 0x81);
  EXPECT_EQ(s->m_code[2], 0x05);
  EXPECT_EQ(op, 11);
  EXPECT_EQ(length, 261u);
  EXPECT_EQ(header, 3u);
  ASSERT_TRUE(s->DecodeInstruction(261, op, length, header));
  EXPECT_EQ(op, 12);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(header, 2u);
  // The instruction at 263 claims a length of 1, less than its own 2-byte header; accepting it
  // would put the next instruction inside this one.
  EXPECT_FALSE(s->DecodeInstruction(263, op, length, header)) << "shorter than its header";
  // 265 + 9 is 274, past the end at 268.
  EXPECT_FALSE(s->DecodeInstruction(265, op, length, header)) << "past the code's end";
  // At 267 there is one last byte of code, which would be the opcode, and the length byte would
  // already lie in the zero padding.
  EXPECT_FALSE(s->DecodeInstruction(267, op, length, header)) << "the length byte is missing";
}

// A full stack refuses a push with false and keeps its entries: after the refused 9, the pop still
// gives the last offset pushed. The call stack takes 17 entries, so the last one holds offset 16
// and popping it leaves a depth of 16.
TEST_F(ScriptCoreTest, StacksAreBounded) {
  auto s = LoadCode({0, 2});
  for (uint32_t i = 0; i < ScriptCore::kGosubDepth; ++i) ASSERT_TRUE(s->PushGosub(i));
  EXPECT_FALSE(s->PushGosub(9));
  uint32_t offset = 0;
  ASSERT_TRUE(s->PopGosub(offset));
  EXPECT_EQ(offset, ScriptCore::kGosubDepth - 1);
  for (int i = 0; i < ScriptCore::kCallDepth; ++i) ASSERT_TRUE(s->PushCall("SCENARIO_LONG", static_cast<uint32_t>(i)));
  EXPECT_EQ(s->m_depth, 17);
  EXPECT_FALSE(s->PushCall("X", 0));
  EXPECT_EQ(std::string(s->m_callNames[16]), "SCENARIO_") << "9 bytes of the name";
  char name[ScriptCore::kScenarioNameSize];
  ASSERT_TRUE(s->PopCall(name, offset));
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(s->m_depth, 16);
  s->ResetStacks();
  EXPECT_FALSE(s->PopCall(name, offset));
  EXPECT_FALSE(s->PopGosub(offset));
  // Called on its own here: the message and the stop come from StackOverflow, apart from the
  // pushes that returned false.
  s->StackOverflow();
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes().back(), Sjis("スタックオーバーフロー"));
}

// Of the 260 ms that pass, 200 fall into the pause and do not count: 1000 + 50 + 10 = 1060. The
// second pause in a row must change nothing; if it restarted the pause, the first 100 ms would be
// counted and the end would be 1160.
TEST_F(ScriptCoreTest, PlayTimer) {
  auto s = LoadCode({0, 2});
  plat::VirtualClock& clock = platform_->vclock();
  EXPECT_EQ(s->GetPlayTime(), 0u);
  s->StartPlayTimer(1000);
  clock.Advance(50);
  EXPECT_EQ(s->GetPlayTime(), 1050u);
  s->PausePlayTimer(true);
  clock.Advance(100);
  EXPECT_EQ(s->GetPlayTime(), 1050u);
  EXPECT_EQ(s->GetPlayTime(), 1050u);
  s->PausePlayTimer(true);
  clock.Advance(100);
  s->PausePlayTimer(false);
  clock.Advance(10);
  EXPECT_EQ(s->GetPlayTime(), 1060u);
  s->StopPlayTimer();
  EXPECT_EQ(s->GetPlayTime(), 0u);
}

// The block holds the title in its first 80 bytes, at most 79 characters and a zero, and the text
// from byte 80 on. The comparison takes 5 bytes so that the text's terminator is checked as well.
TEST_F(ScriptCoreTest, SaveInformation) {
  auto s = LoadCode({0, 2});
  s->SetSaveTitle(std::string(100, 'T'));
  EXPECT_EQ(std::string(s->m_saveTitle), std::string(79, 'T'));
  EXPECT_FALSE(s->SetSaveText(nullptr));
  ASSERT_TRUE(s->SetSaveText("text"));
  uint8_t info[ScriptCore::kSaveInfoSize];
  s->GetSaveInfo(info);
  EXPECT_EQ(info[78], 'T');
  EXPECT_EQ(info[79], 0);
  EXPECT_EQ(std::memcmp(info + 80, "text", 5), 0);
  info[0] = 'X';
  s->SetSaveInfo(info);
  EXPECT_EQ(s->m_saveTitle[0], 'X');
  s->SetSaveTitle("short");
  EXPECT_EQ(std::string(s->m_saveTitle), "short");
  // Byte 10 held a 'T' of the long title, which would still be there if only the new characters
  // and their zero were written.
  EXPECT_EQ(s->m_saveTitle[10], 0) << "the rest is cleared";
}

// Keeps the stop requests in order with their release flag, so a test can check both which
// channels were stopped and in what sequence.
class RecordingSound : public ISoundIdle {
 public:
  void UpdateFades(uint32_t) override {}
  bool IsChannelPlaying(int32_t) override { return false; }
  void StopChannel(int32_t channel, bool release) override { stops.push_back({channel, release}); }
  std::vector<std::pair<int32_t, bool>> stops;
};

class RecordingCursors : public ICursorIdle {
 public:
  void SetDefaultCursor(int32_t) override {}
  void ShowCursorNow(int32_t) override {}
  void SetOverrideCursor(int32_t) override {}
  void ClearOverrideCursor() override { ++clears; }
  int clears = 0;
};

// One context goes through all the modes, so each step builds on the state that the previous ones
// left. IsSkipping(true) leaves out a skip that comes only from holding Ctrl, while
// IsSkipping(false) includes it. In the read-skip bits, 2 is the part that is switched on and off
// here, and 1 survives both a new skip and the release of Shift.
TEST_F(ScriptCoreTest, SkipModes) {
  auto s = LoadCode({0, 2});
  RecordingSound sound;
  s->SetLinks(ScriptLinks{&sound, nullptr, nullptr});
  s->m_readSkipBits = 3;
  s->SetSkipping(1);
  EXPECT_EQ(s->m_readSkipBits, 1) << "starting a skip ends read-text skip";
  EXPECT_TRUE(s->IsSkipping(true));
  s->SetSkipping(0);
  s->SetCtrlHeldSkip(1);
  EXPECT_FALSE(s->IsSkipping(true));
  EXPECT_TRUE(s->IsSkipping(false));
  s->SetSkipping(1);
  s->SetCtrlHeldSkip(0);
  EXPECT_FALSE(s->IsSkipping(false)) << "Ctrl released stops the skip";

  s->m_readSkipBits = 1;
  EXPECT_FALSE(s->CanSkipMessage(true));
  EXPECT_FALSE(s->CanSkipMessage(false));
  // Pressing Shift stops channel 32 without release and adds flag 2, so the flags go from 1 to 3.
  // The second call with the same value must not stop the channel again.
  s->SetShiftHeldSkip(1);
  EXPECT_EQ(sound.stops, (std::vector<std::pair<int32_t, bool>>{{32, false}}));
  EXPECT_TRUE(s->CanSkipMessage(false));
  EXPECT_FALSE(s->CanSkipMessage(true));
  EXPECT_EQ(s->GetReadSkipFlags(), 3);
  s->SetShiftHeldSkip(1);
  EXPECT_EQ(sound.stops.size(), 1u) << "only a change counts";
  // While Ctrl is held, flag 2 is reported as off, so 3 becomes 1.
  s->m_ctrlHeldSkip = 1;
  EXPECT_EQ(s->GetReadSkipFlags(), 1);
  s->ClearCtrlHeldSkip();
  s->SetReadSkip(true);
  s->SetShiftHeldSkip(0);
  EXPECT_EQ(s->m_readSkipBits, 1) << "Shift released ends read-text skip";
  s->SetSkipping(1);
  // Setting read-text skip through the flags ends a running skip, the reverse of the first step of
  // this test.
  s->SetReadSkipFlags(2);
  EXPECT_FALSE(s->IsSkipping(true));

  s->SetSkipping(1);
  s->m_readSkipBits = 2;
  // With the setting at 0 CancelSkip leaves the skip running; at 1 it ends both the skip and
  // read-text skip, taking the bits from 2 to 0.
  ctx_->settings.m_clickCancelsSkip = 0;
  s->CancelSkip();
  EXPECT_TRUE(s->IsSkipping(true));
  ctx_->settings.m_clickCancelsSkip = 1;
  s->CancelSkip();
  EXPECT_FALSE(s->IsSkipping(true));
  EXPECT_EQ(s->m_readSkipBits, 0);
}

// Channels 0 to 40 have a record. Writes to 41 and -1 are dropped and reads there give 0, so a bad
// number does no harm to neighbouring fields. For the waited effect, -1 means none.
TEST_F(ScriptCoreTest, ChannelRecordsThroughTheIdleInterface) {
  auto s = LoadCode({0, 2});
  IScriptIdle& idle = *s;
  idle.SetChannelState(40, 4);
  idle.SetChannelState(41, 4);
  idle.SetChannelState(-1, 4);
  EXPECT_EQ(idle.GetChannelState(40), 4);
  EXPECT_EQ(idle.GetChannelState(41), 0);
  EXPECT_EQ(idle.GetChannelState(-1), 0);
  EXPECT_EQ(idle.GetWaitedSeChannel(), -1);
  s->SetWaitedSeChannel(7);
  EXPECT_EQ(idle.GetWaitedSeChannel(), 7);
  idle.ClearWaitedSeChannel();
  EXPECT_EQ(idle.GetWaitedSeChannel(), -1);
  idle.SetVoiceState(2);
  EXPECT_EQ(idle.GetVoiceState(), 2);
  s->m_musicKind = 2;
  EXPECT_EQ(idle.GetMusicKind(), 2);
  EXPECT_TRUE(s->IsSameVoice());
  std::strcpy(s->m_voiceName, "V1");
  std::strcpy(s->m_savedVoiceName, "V2");
  EXPECT_FALSE(s->IsSameVoice());
  std::strcpy(s->m_savedVoiceName, "V1");
  EXPECT_TRUE(s->IsSameVoice());
}

// Sets up everything a running scenario can leave behind, then checks that StartScenario clears
// it. The voice on channel 32 is stopped first, with release, and the waited effect on channel 5
// second, without; the vector comparison fixes that order.
TEST_F(ScriptCoreTest, StartScenarioEndsVoiceAndWaitedEffect) {
  ScenarioWriter w;
  w.Op(0);
  WriteScenarios({{"START", w.Build()}, {"TITLE", w.Build()}});
  auto s = MakeContext();
  RecordingSound sound;
  RecordingCursors cursors;
  s->SetLinks(ScriptLinks{&sound, &cursors, nullptr});
  s->m_voiceState = 1;
  s->m_channelState[32] = 1;
  s->SetWaitedSeChannel(5);
  s->m_channelState[5] = 4;
  s->PushGosub(3);
  s->PushCall("A", 1);
  // A pending instruction must not carry over, or the new scenario would wait for an end that
  // belongs to the old one.
  s->m_state = 43;
  ASSERT_TRUE(s->StartScenario("TITLE"));
  EXPECT_EQ(sound.stops, (std::vector<std::pair<int32_t, bool>>{{32, true}, {5, false}}));
  EXPECT_EQ(cursors.clears, 1);
  EXPECT_EQ(s->m_voiceState, 0);
  EXPECT_EQ(s->m_channelState[32], 0);
  EXPECT_EQ(s->m_channelState[5], 0);
  EXPECT_EQ(s->GetWaitedSeChannel(), -1);
  EXPECT_EQ(s->m_gosubCount, 0);
  EXPECT_EQ(s->m_depth, 0);
  EXPECT_EQ(s->GetWaitState(), -1);
  EXPECT_EQ(std::string(s->m_scenarioName), "TITLE");
}

// The three instructions take 3, 3 and 2 bytes, hence the pc values 3 and 6; the long form makes a
// header of 3 bytes even without operands. Op 0 makes Step return 0 and sets m_ended.
TEST_F(ScriptCoreTest, TheFirstInstructionRunsInTheIdleCallThatLoadsStart) {
  ScenarioWriter w;
  w.Op(11, Operands().U8(1)).Op(0x7F, Operands(), LengthForm::kLong).Op(0);
  WriteScenarios({{"START", w.Build()}});
  auto s = MakeContext();
  EXPECT_EQ(s->GetWaitState(), -2);
  // Idle call 1: the resumption loads START and the step runs its first
  // instruction at once.
  ASSERT_EQ(s->ResumeWait(0), 1u);
  EXPECT_EQ(s->GetWaitState(), -1);
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_pc, 3u);
  EXPECT_EQ(s->ResumeWait(17), 1u);
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_pc, 6u);
  EXPECT_EQ(s->ResumeWait(34), 1u);
  EXPECT_EQ(s->Step(), 0u);
  EXPECT_EQ(s->m_ended, 1);
}

// At 0xFFFFFFF0 the end at 5 is still 21 ms away. A plain comparison of the two numbers would take
// the wait as over at once, so the difference has to be used.
TEST_F(ScriptCoreTest, TimerWaitEndsAtItsTimeWrapSafe) {
  auto s = LoadCode({0, 2});
  s->m_state = 242;
  s->m_waitUntil = 5;  // just after the clock wraps
  EXPECT_EQ(s->ResumeWait(0xFFFFFFF0u), 0u);
  EXPECT_EQ(s->ResumeWait(4), 0u);
  EXPECT_EQ(s->ResumeWait(5), 1u);
  EXPECT_EQ(s->GetWaitState(), -1);
  s->m_state = 43;
  EXPECT_EQ(s->ResumeWait(6), 0u) << "a pending instruction";
  EXPECT_EQ(s->Step(), 1u) << "waits, does not advance";
  EXPECT_EQ(s->m_pc, 0u);
}

// When the idle loop may sleep: the timer wait until its end (wrap-safe),
// every call while ready or while the MIDI fade is polled, nothing for an
// instruction another part ends or while a system screen holds the script.
TEST_F(ScriptCoreTest, TheWaitsSayWhenTheyMayEnd) {
  // The results for the timer are distances: from 0xFFFFFFF0 to 5 is 16 + 5 = 21. At 9 the
  // difference is -4, which as an unsigned wait would be about 4.29 billion ms, so an overdue end
  // must ask for every call instead.
  auto s = LoadCode({0, 2});
  s->Connect(stand_ins_.Links());
  s->m_state = 242;
  s->m_waitUntil = 5;  // just after the clock wraps
  EXPECT_EQ(s->IdleDue(0xFFFFFFF0u), 21u);
  EXPECT_EQ(s->IdleDue(4), 1u);
  EXPECT_EQ(s->IdleDue(5), kIdleEveryCall);
  EXPECT_EQ(s->IdleDue(9), kIdleEveryCall) << "overdue";
  // The fade is polled, so it overrides the 21 ms that the timer alone would allow.
  stand_ins_.host.midi_fading = true;
  EXPECT_EQ(s->IdleDue(0xFFFFFFF0u), kIdleEveryCall);
  stand_ins_.host.midi_fading = false;
  stand_ins_.host.screen_open = true;
  EXPECT_EQ(s->IdleDue(0xFFFFFFF0u), kIdleNothingDue);
  stand_ins_.host.screen_open = false;
  s->m_state = 43;
  EXPECT_EQ(s->IdleDue(6), kIdleNothingDue) << "a pending text: the message window ends it";
  s->m_state = kStateReady;
  EXPECT_EQ(s->IdleDue(6), kIdleEveryCall);
  s->m_state = kStateStartPending;
  EXPECT_EQ(s->IdleDue(6), kIdleEveryCall);
}

// The second instruction starts at 2 and claims 40 bytes, but the code ends at 5. The first Step
// still succeeds, since a length is checked when its instruction is reached.
TEST_F(ScriptCoreTest, AnInstructionPastTheCodeStopsTheScript) {
  ScenarioWriter w;
  w.Op(11).OpWithLength(12, Operands().U8(1), 40, LengthForm::kShort);
  auto s = LoadCode(w.Code());
  // Set to ready by hand, because LoadCode does not go through ResumeWait.
  s->m_state = -1;
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->Step(), 0u);
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("このシナリオは実行できません。")});
}

// The comparison ignores case and uses the last dot of the last path part, so a dot in a directory
// name does not count and "x.wav.ogg" is .OGG only. An empty extension matches a name without a
// dot. 0x83 0x5C is one CP932 character whose second byte equals a backslash, and the part after a
// drive colon counts as a name too.
TEST(PathHasExtensionTest, Table) {
  struct Case {
    const char* path;
    const char* ext;
    bool want;
  } cases[] = {
      {"SE01.WAV", ".wav", true},   {"se01.wav", ".WAV", true},      {"SE01.OGG", ".WAV", false},
      {"SE01", ".WAV", false},      {"SE01", "", true},              {"a.wav\\SE01", ".WAV", false},
      {"x.wav.ogg", ".OGG", true},  {"x.wav.ogg", ".WAV", false},    {"dir/a.b/c.WAV", ".wav", true},
      {"\x83\x5C.WAV", ".WAV", true}, {"\x83\x5C", "", true},        {"c:.wav", ".WAV", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PathHasExtension(c.path, c.ext), c.want) << c.path << " " << c.ext;
}

}  // namespace
}  // namespace engine::testing
