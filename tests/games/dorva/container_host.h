// A script context over the save container, as DORVA's and PELIM's contexts
// will route it: the core's overrides go to the container's functions, and a
// handler of the container table (or KOLVEN's 73 and 165) runs on operand
// bytes placed at the pc. Message boxes are recorded by the headless engine.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "fixtures/bytes.h"
#include "fixtures/headless_engine.h"
#include "fixtures/scenario_writer.h"
#include "games/dorva/script/container_commands.h"
#include "script/flag_set.h"
#include "script/opcode_table.h"
#include "script/script_core.h"
#include "script/variable_set.h"

namespace dorva::testing {

inline const engine::OpcodeTable& ContainerTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t = engine::KolvenOpcodeTable();
    AddContainerCommands(t);
    return t;
  }();
  return table;
}

class ContainerHost final : public engine::ScriptCore, public IContainerScript {
 public:
  ContainerHost(const std::filesystem::path& folder, plat::FileOps& ops, int32_t flags = 2048,
                int32_t variables = 2048)
      : engine::ScriptCore(nullptr, Setup(flags, variables)), container_(folder, "DORVA.SAV", ops) {
    ReadPersistentCounts();
  }

  const CSaveContainer& Container() const override { return container_; }
  void ReadPersistentCounts() override { ReadContainerCounts(*this, container_); }
  bool StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) override {
    return StoreContainerRange(*this, container_, position, first, count, kind);
  }
  bool LoadGlobalFlags() override { return LoadReadMarks(*this, container_); }
  // What the main window calls when it is destroyed.
  bool WritePersistentData() { return WriteReadMarks(*this, container_); }

  // Opcode `op` of the container table on `operands`.
  void Run(uint8_t op, const fixtures::Operands& operands) {
    m_code = operands.bytes();
    m_codeSize = static_cast<uint32_t>(m_code.size());
    m_code.insert(m_code.end(), 4, 0);
    m_pc = 0;
    const engine::OpcodeEntry& e = ContainerTable()[op];
    ASSERT_NE(e.handler, nullptr) << "opcode " << int(op);
    e.handler(*this, e.arg);
  }

 private:
  static engine::ScriptCoreSetup Setup(int32_t flags, int32_t variables) {
    engine::ScriptCoreSetup s;
    s.flag_count = flags;
    s.variable_count = variables;
    return s;
  }
  CSaveContainer container_;
};

// Operands of the commands.
inline fixtures::Operands Words(uint16_t a, uint16_t b) { return fixtures::Operands().U16(a).U16(b); }
inline fixtures::Operands Range(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  return fixtures::Operands().Val(position).Val(first).Val(count).U8(kind);
}

}  // namespace dorva::testing
