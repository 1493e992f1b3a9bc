// SORBE's sprite-animation commands (92, 93, 100-105): each reads its
// operands, calls the layer manager's sprite animations (nothing without
// them) and ends the wait.
#include <cstring>
#include <string>

#include "games/sorbe/graphics/sprite_animations.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/script_context.h"

namespace sorbe {

namespace {

ISpriteAnimations* Sprites(engine::ScriptCore& s) {
  CScriptContext* c = SorbeContext(s);
  return c && !s.m_stopped ? c->m_spriteAnimations : nullptr;
}

// Op 92: mode byte, first, last: mode 0 plays, any other resumes.
uint32_t CmdPlaySprites(engine::ScriptCore& s, int32_t) {
  const uint8_t mode = s.ReadByte();
  const int32_t first = s.ReadValue(), last = s.ReadValue();
  if (ISpriteAnimations* a = Sprites(s)) {
    if (mode == 0) a->Play(first, last);
    else a->Resume(first, last);
  }
  return engine::Completed(s);
}

// Op 93: keep byte, first, last.
uint32_t CmdStopSprites(engine::ScriptCore& s, int32_t) {
  const uint8_t keep = s.ReadByte();
  const int32_t first = s.ReadValue(), last = s.ReadValue();
  if (ISpriteAnimations* a = Sprites(s)) a->Stop(keep, first, last);
  return engine::Completed(s);
}

// Op 100: slot, loop byte.
uint32_t CmdSetSpriteLoop(engine::ScriptCore& s, int32_t) {
  const int32_t slot = s.ReadValue();
  const uint8_t loop = s.ReadByte();
  if (ISpriteAnimations* a = Sprites(s)) a->SetLoop(slot, loop);
  return engine::Completed(s);
}

// Op 101: layer, name.
uint32_t CmdLoadSpriteLayer(engine::ScriptCore& s, int32_t) {
  const int32_t layer = s.ReadValue();
  char name[14];
  s.ReadName(name);
  if (ISpriteAnimations* a = Sprites(s)) a->LoadAnimationLayer(layer, std::string(name, strnlen(name, 13)));
  return engine::Completed(s);
}

// Op 102: slot, definition, start frame, variable.
uint32_t CmdAssignSprite(engine::ScriptCore& s, int32_t) {
  const int32_t slot = s.ReadValue();
  const int32_t definition = s.ReadValue();
  const int32_t start = s.ReadValue();
  const int32_t variable = s.ReadValue();
  if (ISpriteAnimations* a = Sprites(s)) a->Assign(slot, definition, start, variable);
  return engine::Completed(s);
}

// Op 103: slot, u16 x, u16 y.
uint32_t CmdMoveSprite(engine::ScriptCore& s, int32_t) {
  const int32_t slot = s.ReadValue();
  const uint16_t x = s.ReadWord(), y = s.ReadWord();
  if (ISpriteAnimations* a = Sprites(s)) a->Move(slot, x, y);
  return engine::Completed(s);
}

// Op 104.
uint32_t CmdCloseSpriteDefinitions(engine::ScriptCore& s, int32_t) {
  if (ISpriteAnimations* a = Sprites(s)) a->CloseDefinitions();
  return engine::Completed(s);
}

// Op 105: layer.
uint32_t CmdFreeSpriteLayer(engine::ScriptCore& s, int32_t) {
  const int32_t layer = s.ReadValue();
  if (ISpriteAnimations* a = Sprites(s)) a->FreeAnimationLayer(layer);
  return engine::Completed(s);
}

}  // namespace

void AddSorbeSpriteCommands(engine::OpcodeTable& t) {
  t.Set(92, CmdPlaySprites)
      .Set(93, CmdStopSprites)
      .Set(100, CmdSetSpriteLoop)
      .Set(101, CmdLoadSpriteLayer)
      .Set(102, CmdAssignSprite)
      .Set(103, CmdMoveSprite)
      .Set(104, CmdCloseSpriteDefinitions)
      .Set(105, CmdFreeSpriteLayer);
}

}  // namespace sorbe
