#pragma once
// A named trace object.
#include <cstdint>

#include "install_helpers/support/TraceLevels.h"

namespace TethrixInstall {

class txDebugBase {
public:
    explicit txDebugBase(const char* name) : name_(name) { TheTracingState(); }
    virtual ~txDebugBase() = default;
    txDebugBase(const txDebugBase&) = delete;
    txDebugBase& operator=(const txDebugBase&) = delete;

    const char* Name() const { return name_; }
    // The trace-level word that governs this object's lines.
    virtual uint32_t Word() const = 0;

private:
    const char* name_;
};

}  // namespace TethrixInstall
