/*
 * Builds the context by handing SORBE's constructor a setup with VANTIS's cipher and opcode table,
 * and a file layout read from the running program's profile or, without an engine context, from
 * the built-in one.
 */
#include "games/vantis/script/script_context.h"

#include "engine/engine_context.h"
#include "games/vantis/script/opcode_table.h"
#include "games/vantis/script/vantis_cipher.h"

namespace vantis {

namespace {

// The profile's numbers; a stored count above 16 bits is a damaged file.
sorbe::OffsetFileLayout LayoutOf(const engine::ProgramProfile& p) {
  sorbe::OffsetFileLayout l = sorbe::OffsetFileLayout::Of(p);
  l.wide_count_is_damage = true;
  return l;
}

sorbe::OffsetFileLayout ProfileLayout() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? LayoutOf(ctx->profile) : VantisSaveLayout();
}

}  // namespace

const sorbe::OffsetFileLayout& VantisSaveLayout() {
  // Built once from the built-in profile, so the running program's profile has no effect here,
  // unlike in ProfileLayout.
  static const sorbe::OffsetFileLayout layout = LayoutOf(engine::ProgramProfile::Vantis());
  return layout;
}

engine::ScriptCoreSetup CScriptContext::VantisSetup() {
  // Whatever is not replaced below stays SORBE's. Both pointers lead to function statics, so they
  // outlast the setup.
  engine::ScriptCoreSetup setup = SorbeSetup();
  setup.cipher = &VantisCipher();
  setup.opcodes = &VantisOpcodeTable();
  return setup;
}

CScriptContext::CScriptContext() : CScriptContext(OpenScenarioArchives()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : sorbe::CScriptContext(std::move(scenarios), VantisSetup(), ProfileLayout()) {}

CScriptContext* VantisContext(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

}  // namespace vantis
