#pragma once
// The entry points of a driver plug-in, in the binding's slot order: one typed pointer for each
// row of the table qlnx_entries.def. A slot is null when the module does not export that name;
// the reserved slot 22 is never resolved.
#include <cstddef>

#include "foundation/include/qlnx_abi.h"

namespace PictavelCore {

class LoadableModule;

struct BBProcs_struct {
#define QLNX_ENTRY(slot, name, rule, parameters, arguments) QLNX##name##Proc QLNX##name = nullptr;
#define QLNX_RESERVED(slot) void* reserved##slot = nullptr;
#include "foundation/include/qlnx_entries.def"
#undef QLNX_ENTRY
#undef QLNX_RESERVED

    static constexpr int kSlots = 36;
    static constexpr int kReservedSlot = 22;

    // What a module that lacks an entry point of the rule is not (the rule column of the table).
    enum class Rule { kRequired, kDriver, kReader, kOptional, kReserved };

    // Every slot but the reserved one takes the entry point of its name from the module.
    void Resolve(LoadableModule& module);
    // Whether every entry point of the rule is there.
    bool HasEvery(Rule rule) const;

    // A slot's export name (null for the reserved slot and outside the table) and the entry point
    // it holds as an address (null when it holds none), for checks that go over every slot.
    static const char* NameOf(int slot);
    void* AddressOf(int slot) const;
};

#define QLNX_ENTRY(slot, name, rule, parameters, arguments) \
    static_assert(offsetof(BBProcs_struct, QLNX##name) == (slot) * sizeof(void*), "QLNX" #name " off its slot");
#define QLNX_RESERVED(slot) static_assert(offsetof(BBProcs_struct, reserved##slot) == (slot) * sizeof(void*));
#include "foundation/include/qlnx_entries.def"
#undef QLNX_ENTRY
#undef QLNX_RESERVED

static_assert(sizeof(BBProcs_struct) == 288 && BBProcs_struct::kSlots * sizeof(void*) == 288);
static_assert(offsetof(BBProcs_struct, QLNXAllocImageByPath) == 0);
static_assert(offsetof(BBProcs_struct, QLNXInitialize) == 8);
static_assert(offsetof(BBProcs_struct, QLNXSavePersistentAttributes) == 88);
static_assert(offsetof(BBProcs_struct, QLNXAllocDirItemByPath) == 168);
static_assert(offsetof(BBProcs_struct, reserved22) == 176 && BBProcs_struct::kReservedSlot == 22);
static_assert(offsetof(BBProcs_struct, QLNXDeleteDirItem) == 208);
static_assert(offsetof(BBProcs_struct, QLNXRead) == 240);
static_assert(offsetof(BBProcs_struct, QLNXCheckImage) == 280);
static_assert(sizeof(QLNXPlaneLayout) == 64 && offsetof(QLNXPlaneLayout, plane) == 24);
static_assert(sizeof(QLNXRect) == 16);
static_assert(sizeof(QLNXRef) == 4);

}  // namespace PictavelCore
