#include "platform/testing/ScopedRegistryFault.h"

#include <utility>

#include "platform/RegistryHive.h"
#include "platform/Text.h"
#include "platform/testing/FaultTable.h"

namespace Platform::registry {
namespace {

struct KeyRule {
    RegistryOp op;
    HKey root;
    std::string foldedPath;
    uint32_t accessMask;
};

FaultTable<KeyRule>& RegistryFaults() {
    static FaultTable<KeyRule> table;
    return table;
}

std::string FoldedKey(const std::string& path) { return FoldAscii(RegistryHive::NormalisePath(path)); }

int32_t TakeRegistryFault(RegistryOp op, HKey root, const std::string& path, uint32_t access) {
    if (!RegistryFaults().Armed()) return 0;
    const std::string folded = FoldedKey(path);
    return RegistryFaults().Take([&](const KeyRule& rule) {
        if (rule.op != op || rule.root != root || rule.foldedPath != folded) return false;
        return op != RegistryOp::kOpen || rule.accessMask == 0 || (access & rule.accessMask) != 0;
    });
}

// The first fault puts the table in place of the registry's answers; it stays there, asked
// only while a fault is armed.
int AddFault(KeyRule rule, int32_t code, int times, int skip) {
    const int id = RegistryFaults().Add(std::move(rule), code, times, skip);
    stand_ins::registryError.store(&TakeRegistryFault);
    return id;
}

}  // namespace

ScopedRegistryFault::ScopedRegistryFault(RegistryOp op, HKey root, std::string path, int32_t code, int times, int skip,
                                         uint32_t accessMask)
    : id_(AddFault(KeyRule{op, root, FoldedKey(path), accessMask}, code, times, skip)) {}

ScopedRegistryFault::~ScopedRegistryFault() { RegistryFaults().Remove(id_); }

int ScopedRegistryFault::Hits() const { return RegistryFaults().Hits(id_); }

}  // namespace Platform::registry
