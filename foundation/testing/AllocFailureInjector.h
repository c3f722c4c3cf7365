#pragma once
// Makes the program's allocations fail on purpose, for tests of the out-of-memory paths.
// One injector at a time; it acts on every thread. While it lives it is the stand-in of
// foundation/AllocStandIn.h, whose checks run inside the replacement operator new and
// PictavelCore::Malloc, before the heap is asked.
#include <cstddef>
#include <cstdint>

namespace PictavelCore {

class AllocFailureInjector {
public:
    enum class Mode {
        kFailAtLeast,  // every allocation of at least `value` bytes fails
        kFailNext,     // the next `value` allocations of at least `minBytes` fail
        kBudget,       // allocations of at least `minBytes` share `value` bytes; freeing gives them back
    };

    AllocFailureInjector(Mode mode, uint64_t value, size_t minBytes = 0);
    ~AllocFailureInjector();
    AllocFailureInjector(const AllocFailureInjector&) = delete;
    AllocFailureInjector& operator=(const AllocFailureInjector&) = delete;

    // Allocations the injector refused so far.
    uint64_t FailureCount() const;
    // Bytes left in budget mode.
    uint64_t BudgetLeft() const;
};

}  // namespace PictavelCore
