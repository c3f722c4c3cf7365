#pragma once
// What an allocation that fails before the memory-block pool takes over throws: OrxError
// 10900 "Tethrix::NewHandler". The error is made when the handler is installed, so the
// handler itself allocates nothing and cannot re-enter itself.
#include <cstdint>

namespace TethrixUi {

inline constexpr int32_t kErrOutOfMemory = 10900;

// Makes the error and installs NewHandler as the new-handler (allocations through the
// program's operator new and its malloc both reach it).
void InstallNewHandler();
// Removes the handler (the memory-block pool's handler takes its place).
void RemoveNewHandler();
[[noreturn]] void NewHandler();

}  // namespace TethrixUi
