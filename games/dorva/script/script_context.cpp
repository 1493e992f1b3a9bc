/*
 * Wires TRENK2's script context to DORVA's cipher, opcode table and save container. The shorter
 * constructors each fill in one default and hand on to the next, so construction ends in the one
 * taking a set and a container. The persistence overrides pass this context and its container on
 * to free functions.
 */
#include "games/dorva/script/script_context.h"

#include "storage/archive_set.h"
#include "games/dorva/script/dorva_cipher.h"
#include "games/dorva/script/opcode_table.h"

namespace dorva {

CSaveContainer DorvaSaveContainer() {
  return CSaveContainer(engine::SaveFileFolder(), engine::SaveFileNameOr("DORVA.SAV"));
}

// Fields not replaced here keep the values of TRENK2's setup.
engine::ScriptCoreSetup CScriptContext::DorvaSetup() {
  engine::ScriptCoreSetup setup = Trenk2Setup();
  setup.cipher = &DorvaCipher();
  setup.opcodes = &DorvaOpcodeTable();
  return setup;
}

CScriptContext::CScriptContext() : CScriptContext(OpenScenarioSet()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : CScriptContext(std::move(scenarios), DorvaSaveContainer()) {}

// DorvaSetup can feed the base's constructor because it is static: no member of this class exists
// yet at that point.
CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, CSaveContainer container)
    : trenk2::CScriptContext(std::move(scenarios), DorvaSetup()), m_container(std::move(container)) {
  // The pages are built and laid out as TRENK2's are; only their apply differs.
  m_pages.SetLayout(engine::OptionLayout::kTrenk2);
}

void CScriptContext::ReadPersistentCounts() { ReadContainerCounts(*this, m_container); }

bool CScriptContext::StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  return StoreContainerRange(*this, m_container, position, first, count, kind);
}

bool CScriptContext::LoadGlobalFlags() { return LoadReadMarks(*this, m_container); }

void CScriptContext::WritePersistentData() { WriteReadMarks(*this, m_container); }

CScriptContext* DorvaContext(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

}  // namespace dorva
