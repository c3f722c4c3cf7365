#include "foundation/BBProcs_struct.h"

#include <algorithm>
#include <iterator>

#include "foundation/LoadableModule.h"

namespace PictavelCore {
namespace {

// One slot of the table: its export name and rule, and typed access to its pointer.
struct ProcSlot {
    const char* name;
    BBProcs_struct::Rule rule;
    void* (*address)(const BBProcs_struct& procs);
    void (*resolve)(BBProcs_struct& procs, void* address);
};

#define QLNX_ENTRY(slot, name, rule, parameters, arguments)                                 \
    {"QLNX" #name, BBProcs_struct::Rule::rule,                                              \
     [](const BBProcs_struct& procs) { return reinterpret_cast<void*>(procs.QLNX##name); }, \
     [](BBProcs_struct& procs, void* address) { procs.QLNX##name = reinterpret_cast<QLNX##name##Proc>(address); }},
#define QLNX_RESERVED(slot)                                                                                      \
    {nullptr, BBProcs_struct::Rule::kReserved, [](const BBProcs_struct& procs) { return procs.reserved##slot; }, \
     nullptr},
constexpr ProcSlot kProcSlots[] = {
#include "foundation/include/qlnx_entries.def"
};
#undef QLNX_ENTRY
#undef QLNX_RESERVED

static_assert(std::size(kProcSlots) == BBProcs_struct::kSlots);

const ProcSlot* ProcSlotAt(int slot) {
    return slot >= 0 && slot < BBProcs_struct::kSlots ? &kProcSlots[slot] : nullptr;
}

}  // namespace

void BBProcs_struct::Resolve(LoadableModule& module) {
    for (const ProcSlot& slot : kProcSlots) {
        if (slot.resolve) slot.resolve(*this, module.GetProc(slot.name));
    }
}

bool BBProcs_struct::HasEvery(Rule rule) const {
    return std::all_of(std::begin(kProcSlots), std::end(kProcSlots),
                       [&](const ProcSlot& slot) { return slot.rule != rule || slot.address(*this) != nullptr; });
}

const char* BBProcs_struct::NameOf(int slot) {
    const ProcSlot* row = ProcSlotAt(slot);
    return row ? row->name : nullptr;
}

void* BBProcs_struct::AddressOf(int slot) const {
    const ProcSlot* row = ProcSlotAt(slot);
    return row ? row->address(*this) : nullptr;
}

}  // namespace PictavelCore
