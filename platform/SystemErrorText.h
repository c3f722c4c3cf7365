#pragma once
// The system's message texts for error codes, as FormatMessage gives them.
#include <cstdint>
#include <string>

namespace Platform {

// The text for a Win32 code, or for an HRESULT that wraps one (0x8007xxxx), ending in "\r\n"
// as the system's texts do; empty for a code the table does not hold.
std::string SystemErrorText(uint32_t code);

// 0x80070000 | the low 16 bits, for a positive code; 0 and codes that are already HRESULTs
// (the sign bit set) are given back as they are.
int32_t HResultFromWin32(uint32_t code);

}  // namespace Platform
