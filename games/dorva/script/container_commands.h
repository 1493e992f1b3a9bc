// The script's commands on DORVA's save container (PELIM's too): reserve
// the persistent blocks (opcode 72), save and load a persistent flag range
// (56, 57), load a range into a position (74), the store of opcode 73, the
// persistent counts read when a context is made, the read-message flags
// read by opcode 165 and written when the program ends.
//
// A handler reaches the container through the context's IContainerScript
// (one checked cast); the contexts that have one route their overrides of
// the script core to the functions below.
#pragma once
#include <cstdint>

#include "games/dorva/script/save_container.h"

namespace engine {
class OpcodeTable;
class ScriptCore;
}  // namespace engine

namespace dorva {

class IContainerScript {
 public:
  virtual ~IContainerScript() = default;
  virtual const CSaveContainer& Container() const = 0;
};

// The context behind a handler as a container's script; null for a context
// without one.
IContainerScript* ContainerScript(engine::ScriptCore& s);

// Opcodes 56, 57, 72 and 74 (opcode 73 is the shared command, stored
// through the context's StorePersistentRange; 165 the shared one, read
// through its LoadGlobalFlags).
void AddContainerCommands(engine::OpcodeTable& t);

// --- The script core's overrides ----------------------------------------------------
// ReadPersistentCounts: the counts entries 30 and 31 start with (low 16
// bits), both required; else 0 and 0.
void ReadContainerCounts(engine::ScriptCore& s, const CSaveContainer& c);
// StorePersistentRange (opcode 73): items into entry 30 or 31 from a record
// position, the container rewritten. Nothing without a container, an entry
// or a position below the count (true); a damaged entry, another kind or a
// failed write show "フラグ・変数の保存に失敗しました。" (false).
bool StoreContainerRange(engine::ScriptCore& s, const CSaveContainer& c, int32_t position, int32_t first,
                         int32_t count, uint8_t kind);
// LoadGlobalFlags (opcode 165, after the store has grown): entry 32 decoded
// into the read-message flags. Without a container or an entry all stay
// clear (true); a damaged entry or code changes nothing, shows
// "メッセージフラグの確保に失敗しました。" and stops the script (false).
bool LoadReadMarks(engine::ScriptCore& s, const CSaveContainer& c);
// WritePersistentData (the program's end): once opcode 165 has made the
// read-message flags, entry 32 written anew in the container (made first
// when missing), every other block copied. No message.
bool WriteReadMarks(engine::ScriptCore& s, const CSaveContainer& c);

}  // namespace dorva
