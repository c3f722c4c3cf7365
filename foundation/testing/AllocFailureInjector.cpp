#include "foundation/testing/AllocFailureInjector.h"

#include <atomic>
#include <mutex>

#include "foundation/AllocStandIn.h"

namespace PictavelCore {

namespace {

// Everything here is constant-initialised: operator new may run before main.
enum : int { kOff = 0, kAtLeast, kNext, kBudget };

std::mutex g_mutex;
uint64_t g_value = 0;
size_t g_minBytes = 0;
uint64_t g_failures = 0;

// Budget mode remembers what it handed out, in a fixed table: the allocation path may
// not allocate. A block that finds no free slot keeps its bytes for the injector's life.
struct Grant {
    void* block;
    size_t bytes;
};
constexpr size_t kGrantSlots = 4096;
Grant g_grants[kGrantSlots] = {};

int ModeNumber(AllocFailureInjector::Mode mode) {
    switch (mode) {
        case AllocFailureInjector::Mode::kFailAtLeast:
            return kAtLeast;
        case AllocFailureInjector::Mode::kFailNext:
            return kNext;
        case AllocFailureInjector::Mode::kBudget:
            return kBudget;
    }
    return kOff;
}

void ClearGrantsLocked() {
    for (Grant& g : g_grants) g = Grant{nullptr, 0};
}

std::atomic<int> g_allocInjectorMode{0};

bool Allows(size_t bytes) {
    if (g_allocInjectorMode.load(std::memory_order_relaxed) == kOff) return true;
    std::lock_guard<std::mutex> lock(g_mutex);
    switch (g_allocInjectorMode.load(std::memory_order_relaxed)) {
        case kAtLeast:
            if (bytes < g_value) return true;
            break;
        case kNext:
            if (bytes < g_minBytes || g_value == 0) return true;
            --g_value;
            break;
        case kBudget:
            if (bytes < g_minBytes) return true;
            if (bytes <= g_value) {
                g_value -= bytes;
                return true;
            }
            break;
        default:
            return true;
    }
    ++g_failures;
    return false;
}

void Admitted(void* block, size_t bytes) {
    if (g_allocInjectorMode.load(std::memory_order_relaxed) != kBudget) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_allocInjectorMode.load(std::memory_order_relaxed) != kBudget || bytes < g_minBytes) return;
    for (Grant& g : g_grants) {
        if (g.block == nullptr) {
            g = Grant{block, bytes};
            return;
        }
    }
}

void Refused(size_t bytes) {
    if (g_allocInjectorMode.load(std::memory_order_relaxed) != kBudget) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_allocInjectorMode.load(std::memory_order_relaxed) == kBudget && bytes >= g_minBytes) g_value += bytes;
}

void Released(void* block) {
    if (block == nullptr || g_allocInjectorMode.load(std::memory_order_relaxed) != kBudget) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Grant& g : g_grants) {
        if (g.block == block) {
            g_value += g.bytes;
            g = Grant{nullptr, 0};
            return;
        }
    }
}

constexpr AllocStandIn kInjector{Allows, Admitted, Refused, Released};

}  // namespace

AllocFailureInjector::AllocFailureInjector(Mode mode, uint64_t value, size_t minBytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_value = value;
    g_minBytes = minBytes;
    g_failures = 0;
    ClearGrantsLocked();
    g_allocInjectorMode.store(ModeNumber(mode), std::memory_order_release);
    g_allocStandIn.store(&kInjector, std::memory_order_release);
}

AllocFailureInjector::~AllocFailureInjector() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_allocStandIn.store(nullptr, std::memory_order_release);
    g_allocInjectorMode.store(kOff, std::memory_order_release);
    ClearGrantsLocked();
}

uint64_t AllocFailureInjector::FailureCount() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_failures;
}

uint64_t AllocFailureInjector::BudgetLeft() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_value;
}

}  // namespace PictavelCore
