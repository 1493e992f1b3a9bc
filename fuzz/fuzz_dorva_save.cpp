// DORVA's save container: any bytes as "DORVA.SAV" on the fault-injecting
// file layer, through every reader (the index, each block, the counts, the
// flag and persistent ranges, the read marks), then the writers of ops 56
// and 72 and the read marks' write, each on its own copy, once without
// faults and once with a fault the bytes choose. A writer leaves the input
// as it was or a container whose used entries are in order and whose copied
// blocks are the old ones. The save slots too: the slot list, the newest
// slot, the offsets and times, every slot's load (nothing applied unless it
// read whole) and a slot save; op 239's copies and queries (sub-command 3,
// k 0 to 3) and its save time (4) with operands taken from the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/store_file.h"
#include "fixtures/faulty_file_ops.h"
#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/container_slots.h"
#include "games/dorva/script/slot_commands.h"
#include "games/dorva/script/save_container.h"
#include "platform/byte_order.h"
#include "script/flag_set.h"
#include "script/persistent_record.h"
#include "script/script_core.h"
#include "script/variable_set.h"

namespace {

using fixtures::FaultyFileOps;

const std::filesystem::path kFolder = "/saves";

int32_t Word(const uint8_t* data, size_t size, size_t at) {
  return at + 4 <= size ? static_cast<int32_t>(plat::GetLe32(data + at)) : 0;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The writer's result: the input, or a container in order whose copied
// entries hold the old blocks.
void CheckWritten(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                  const dorva::BlockPlan& plan) {
  if (after == before) return;
  const dorva::ContainerIndex index = dorva::IndexOf(after);
  Check(after.size() >= dorva::kIndexSize && dorva::IndexInOrder(index, after.size()));
  const dorva::ContainerIndex old = dorva::IndexOf(before);
  for (int32_t e = 0; e < dorva::kIndexEntries; ++e) {
    const auto now = dorva::BlockExtent(index, after.size(), e);
    Check(now.has_value());
    const dorva::BlockAction& a = plan[static_cast<size_t>(e)];
    if (a.kind == dorva::BlockAction::kNew) {
      Check(std::vector<uint8_t>(after.begin() + static_cast<ptrdiff_t>(now->first),
                                 after.begin() + static_cast<ptrdiff_t>(now->second)) == a.bytes);
    } else if (a.kind == dorva::BlockAction::kCopy && before.size() >= dorva::kIndexSize && old[static_cast<size_t>(e)]) {
      const auto was = dorva::BlockExtent(old, before.size(), e);
      Check(was.has_value() && was->second - was->first == now->second - now->first &&
            std::equal(before.begin() + static_cast<ptrdiff_t>(was->first),
                       before.begin() + static_cast<ptrdiff_t>(was->second),
                       after.begin() + static_cast<ptrdiff_t>(now->first)));
    }
  }
}

void Write(const std::vector<uint8_t>& bytes, const dorva::BlockPlan& plan, int fault_kind, int fault_at) {
  FaultyFileOps ops;
  ops.Put(kFolder / "DORVA.SAV", bytes);
  if (fault_kind >= 0)
    ops.FailAt(static_cast<FaultyFileOps::Call>(fault_kind % FaultyFileOps::kCallKinds), 1 + fault_at % 4,
               fault_at & 4 ? FaultyFileOps::Fault::kCrash : FaultyFileOps::Fault::kEio);
  const dorva::CSaveContainer c(kFolder, "DORVA.SAV", ops);
  c.Rewrite(plan);
  const auto disk = ops.Durable();
  auto it = disk.find((kFolder / "DORVA.SAV").string());
  Check(it != disk.end());
  CheckWritten(bytes, it->second, plan);
  Check(!ops.crashed() ? !ops.Has(kFolder / "SAVE.TMP") : true);
  CheckWritten(bytes, ops.Get(kFolder / "DORVA.SAV"), plan);
}

// A context over the container, as DORVA's routes it, for op 239's handler.
class SlotScript final : public engine::ScriptCore, public dorva::IContainerScript {
 public:
  SlotScript(const dorva::CSaveContainer& c, const engine::ScriptCoreSetup& setup)
      : engine::ScriptCore(nullptr, setup), container_(c) {}
  const dorva::CSaveContainer& Container() const override { return container_; }

  // Op 239 on the sub-command bytes and up to 32 operand bytes from `at`.
  void Run(std::initializer_list<uint8_t> head, const uint8_t* data, size_t size, size_t at) {
    m_code.assign(head.begin(), head.end());
    for (size_t i = at; i < size && i < at + 32; ++i) m_code.push_back(data[i]);
    m_codeSize = static_cast<uint32_t>(m_code.size());
    m_code.insert(m_code.end(), 4, 0);
    m_pc = 0;
    m_stopped = 0;
    dorva::CmdSaveLoad(*this, 0);
  }

 private:
  const dorva::CSaveContainer& container_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<uint8_t> bytes(data, data + size);
  FaultyFileOps ops;
  ops.Put(kFolder / "DORVA.SAV", bytes);
  const dorva::CSaveContainer c(kFolder, "DORVA.SAV", ops);
  engine::CFlagSet flags(256);
  engine::CVariableSet variables(64);
  std::vector<uint8_t> block;
  for (int32_t e = -1; e <= dorva::kIndexEntries; ++e) {
    c.IsUsed(e);
    if (c.ReadBlock(e, block) != dorva::BlockRead::kRead) continue;
    Check(block.size() <= size);
    engine::MemoryStoreFile count(block);
    engine::RecordCount16(count);
    engine::MemoryStoreFile record(block);
    engine::LoadFlagRangeOrClear(&record, flags, Word(data, size, 0) & 0x3FF, Word(data, size, 4) & 0x3FF);
    for (uint8_t kind = 0; kind < 3; ++kind) {
      engine::MemoryStoreFile at(block);
      engine::RangeOnRecord(at, false, kind, Word(data, size, 8), Word(data, size, 12), Word(data, size, 16),
                            Word(data, size, 20), flags, variables);
    }
    engine::CFlagSet marks(4096);
    engine::MemoryStoreFile code(block);
    marks.LoadRunLength(code);
  }
  // The slots' readers, on a context of 256 flags and 64 variables.
  const dorva::CContainerSlots slots(c);
  const std::vector<dorva::SlotLine> lines = slots.ReadSlotList();
  Check(lines.size() == static_cast<size_t>(dorva::kContainerSlots));
  for (const dorva::SlotLine& l : lines) Check(l.caption.size() <= dorva::kSlotCaptionMax);
  const int32_t newest = slots.FindNewestSlot();
  Check(newest < 0 || lines[static_cast<size_t>(newest)].used);
  engine::ScriptCoreSetup setup;
  setup.flag_count = 256;
  setup.variable_count = 64;
  engine::ScriptCore core(nullptr, setup);
  for (int32_t slot = -1; slot <= dorva::kContainerSlots; ++slot) {
    plat::SystemTime t;
    slots.IsSlotUsed(slot);
    slots.ReadSlotTime(slot, t);
    for (int32_t part = 0; part <= 8; ++part) Check(slots.GetSlotOffset(slot, part, 32) <= size);
    core.m_variables->Set(0, 0x5A5A);
    if (slots.LoadSlot(core, slot) != dorva::SlotLoad::kLoaded) Check(core.m_variables->Get(0) == 0x5A5A);
  }
  // Op 239/3 and /4 on operands the bytes give (variable references in
  // them read the context's variables).
  SlotScript op239(c, setup);
  for (uint8_t k = 0; k <= 4; ++k) op239.Run({3, k}, data, size, 40u + 8u * k);
  op239.Run({4}, data, size, 80);
  // The writers: op 56's flag range, op 72's reserved blocks, the read marks.
  engine::MemoryStoreFile range;
  flags.SaveRange(range, 0, Word(data, size, 24) & 0x3FF);
  dorva::BlockPlan op56, op72, marks, slot;
  slot[size > 0 ? data[0] % 30u : 0u] =
      dorva::BlockAction::New(dorva::SlotBlock({}, {}, *core.m_flags, *core.m_variables));
  op56[dorva::kFlagBlockEntry] = dorva::BlockAction::New(range.bytes());
  op72[dorva::kFlagBlockEntry] = dorva::BlockAction::New(dorva::ReservedFlagBlock(Word(data, size, 28) & 0xFFFF));
  op72[dorva::kVariableBlockEntry] = dorva::BlockAction::New(dorva::ReservedVariableBlock(Word(data, size, 32) & 0xFF));
  marks[dorva::kReadMarkEntry] = dorva::BlockAction::New(flags.RunLengthBlock());
  const int fault = size > 36 ? data[36] : 0, at = size > 37 ? data[37] : 0;
  for (const dorva::BlockPlan* plan : {&op56, &op72, &marks, &slot}) {
    Write(bytes, *plan, -1, 0);
    Write(bytes, *plan, fault, at);
  }
  return 0;
}
