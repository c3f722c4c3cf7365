#pragma once
// The system's INF store in the shape of SetupCopyOEMInf: <Windows folder>/inf holds the
// installed INF files as oem<N>.inf, each with its precompiled companion oem<N>.pnf.
//
// An INF counts as present in the store when an oem<N>.inf holds exactly its bytes.
#include <cstdint>
#include <string>

namespace Platform::devices {

constexpr uint32_t kSpostPath = 1;
constexpr uint32_t kSpCopyReplaceOnly = 0x2;
constexpr uint32_t kSpCopyNoOverwrite = 0x8;

// <Windows folder>/inf, without a trailing '/'.
std::string InfStoreFolder();

// Installs `sourceInf` into the store: 1 on success, else 0 with the last error set.
// - present and SP_COPY_NOOVERWRITE: 80, nothing changes;
// - present otherwise: its oem<N>.inf and .pnf are written again;
// - absent and SP_COPY_REPLACEONLY: 2, nothing changes;
// - absent otherwise: copied to the first free oem<N>.inf, with a new oem<N>.pnf.
// A source that cannot be read gives its file error (2, 3, 5 ...); a missing store gives 3.
// The media location and type are accepted as the system takes them and not used.
int32_t SetupCopyOEMInfA(const char* sourceInf, const char* mediaLocation, uint32_t mediaType, uint32_t copyStyle);

}  // namespace Platform::devices
