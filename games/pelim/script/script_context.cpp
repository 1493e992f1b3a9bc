/*
 * Runs SORBE's script core with PELIM's opcode table and cipher, and keeps its persistent data in
 * the save container. The shorter constructors delegate to the one that takes both the archives
 * and the container. Connect then publishes the message link in the current engine context, and
 * the destructor withdraws it. Music calls go to PELIM's free routines, which call SORBE's
 * versions in turn.
 */
#include "games/pelim/script/script_context.h"

#include "engine/engine_context.h"
#include "engine/script_host.h"
#include "engine/store_file.h"
#include "games/pelim/script/opcode_table.h"
#include "games/pelim/script/pelim_cipher.h"
#include "games/pelim/sound/music_routines.h"
#include "storage/archive_set.h"

namespace pelim {

namespace {

// SORBE's slot numbers are not PELIM's (its slots are the container's);
// the layout only carries the profile's counts.
sorbe::OffsetFileLayout ProfileLayout() {
  // Without a current engine context there is no profile to take the counts from, so SORBE's own
  // layout stands in.
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? sorbe::OffsetFileLayout::Of(ctx->profile) : sorbe::SorbeSaveLayout();
}

}  // namespace

dorva::CSaveContainer PelimSaveContainer() {
  return dorva::CSaveContainer(engine::SaveFileFolder(), engine::SaveFileNameOr("PELIM.SAV"));
}

engine::ScriptCoreSetup CScriptContext::PelimSetup() {
  // Starting from SORBE's setup keeps its value for whatever is not replaced below. The cipher and
  // the table are passed by address, which works because both are statics that outlive the
  // contexts using them.
  engine::ScriptCoreSetup setup = SorbeSetup();
  setup.cipher = &PelimCipher();
  setup.opcodes = &PelimOpcodeTable();
  // PELIM's main window is TRENK2's: its held Ctrl and Shift skip as
  // KOLVEN's do.
  setup.held_keys_skip = true;
  return setup;
}

CScriptContext::CScriptContext() : CScriptContext(OpenScenarioArchives()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : CScriptContext(std::move(scenarios), PelimSaveContainer()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, dorva::CSaveContainer container)
    : sorbe::CScriptContext(std::move(scenarios), PelimSetup(), ProfileLayout()), m_container(std::move(container)) {
  // TRENK2's page classes build the pages, with their control layout.
  OptionPages()->SetLayout(engine::OptionLayout::kTrenk2);
}

CScriptContext::~CScriptContext() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  // Cleared only while it still points at this context's link: another context may have connected
  // since, and its link must survive this one's end.
  if (ctx && ctx->windows.script == &m_messageLink) ctx->windows.script = nullptr;
}

void CScriptContext::Connect(const engine::ScriptLinks& links) {
  sorbe::CScriptContext::Connect(links);
  if (engine::EngineContext* ctx = engine::EngineContext::Current()) ctx->windows.script = &m_messageLink;
}

uint32_t CScriptContext::Step() {
  engine::IScriptHost* host = m_links.host;
  // While one of these conditions fails, the request stays queued and SORBE's step runs instead,
  // so a call queued during a wait is made on a later step, once the state is ready again.
  if (!m_stopped && m_pendingJump == 1 && m_state == engine::kStateReady && !(host && host->IsLogWindowOpen())) {
    RunPendingCall(m_pendingJumpName);
    m_pendingJump = 0;
    return 1;
  }
  return sorbe::CScriptContext::Step();
}

// The namespace qualifier is needed here and below: the bare name would find the member itself,
// not the free routine.
void CScriptContext::PlayMusic(std::string_view name, uint8_t mode) { pelim::PlayMusic(*this, name, mode); }
void CScriptContext::RestartMusic(uint8_t loop) { pelim::RestartMusic(*this, loop); }
void CScriptContext::FadeOutMusic(int32_t ms) { pelim::FadeOutMusic(*this, ms); }
void CScriptContext::StopMusic() { pelim::StopMusic(*this); }

void CScriptContext::ReadPersistentCounts() { dorva::ReadContainerCounts(*this, m_container); }

bool CScriptContext::StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  return dorva::StoreContainerRange(*this, m_container, position, first, count, kind);
}

bool CScriptContext::LoadGlobalFlags() {
  if (!m_globalFlags) return false;
  std::vector<uint8_t> block;
  const dorva::BlockRead read = m_container.ReadBlock(dorva::kReadMarkEntry, block);
  if (read == dorva::BlockRead::kAbsent) return true;
  engine::MemoryStoreFile file(std::move(block));
  // The order of the two tests matters: the block is decoded only after a good read, so a failed
  // one never reaches the flags.
  return read == dorva::BlockRead::kRead && m_globalFlags->LoadRunLength(file);
}

void CScriptContext::WritePersistentData() { dorva::WriteReadMarks(*this, m_container); }

CScriptContext* PelimContext(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

}  // namespace pelim
