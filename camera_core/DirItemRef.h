#pragma once
// Holds one plug-in reference (an iterator, a directory item, an IO reference) for a scope and
// frees it when the scope ends, so that no path of a walk or a copy leaves one behind.
#include <utility>

#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

class DirItemRef {
public:
    DirItemRef() = default;
    DirItemRef(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef ref) : plugin_(plugin), ref_(ref) {}
    ~DirItemRef() { Free(); }
    DirItemRef(DirItemRef&& other) noexcept : plugin_(std::move(other.plugin_)), ref_(std::exchange(other.ref_, 0)) {}
    DirItemRef& operator=(DirItemRef&& other) noexcept {
        if (this != &other) {
            Free();
            plugin_ = std::move(other.plugin_);
            ref_ = std::exchange(other.ref_, 0);
        }
        return *this;
    }
    DirItemRef(const DirItemRef&) = delete;
    DirItemRef& operator=(const DirItemRef&) = delete;

    QLNXRef Get() const { return ref_; }
    // Where an entry point writes the reference it allocates; what was held is freed first.
    QLNXRef* Receive() {
        Free();
        return &ref_;
    }
    // Hands the reference to a new owner; nothing is freed.
    QLNXRef Release() { return std::exchange(ref_, 0); }
    // Frees the reference now; the plug-in's answer (0 when nothing was held).
    QLNXStatus Free() {
        const QLNXRef ref = std::exchange(ref_, 0);
        if (ref == 0 || !plugin_ || plugin_->QLNXFreeRef == nullptr) return QLNX_OK;
        return plugin_->QLNXFreeRef(ref);
    }

private:
    OrxRef<PictavelCore::BBPlugIn> plugin_;
    QLNXRef ref_ = 0;
};

}  // namespace TethrixCore
