#pragma once
// Measures the memory this test program holds through operator new, libtethrixsdk.so's
// allocations included: the bytes held now and the most held since the peak was restarted.
// A single request above kLargestRequest is refused (std::bad_alloc, or null for the nothrow
// forms) and still counted in the peak, so a fault that sizes memory by a count from a file
// fails its test at once instead of taking the machine's memory.
#include <cstdint>

namespace allocation_meter {

constexpr uint64_t kLargestRequest = uint64_t{1} << 30;

uint64_t HeldNow();
uint64_t Peak();
// The peak starts again from what is held now.
void RestartPeak();

}  // namespace allocation_meter
