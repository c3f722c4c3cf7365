#pragma once
// Makes the program's allocations fail on purpose, for tests of the out-of-memory paths.
// One injector at a time; it acts on every thread. Its checks run inside the replacement
// operator new and PictavelCore::Malloc, before the heap is asked.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace PictavelCore {

// Nonzero while an injector is armed; read on every allocation, so kept to one load.
extern std::atomic<int> g_allocInjectorMode;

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

    static bool Active() { return g_allocInjectorMode.load(std::memory_order_relaxed) != 0; }

    // For the allocation functions: false when this allocation must fail. A budget
    // allocation that may proceed reserves its bytes; Admitted or Refused settles them.
    static bool Allows(size_t bytes);
    static void Admitted(void* block, size_t bytes);
    static void Refused(size_t bytes);
    static void Released(void* block);
};

}  // namespace PictavelCore
