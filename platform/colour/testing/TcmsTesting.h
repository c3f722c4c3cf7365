#pragma once
// Test seams of the colour-management layer (the library tcms_testing), over the stand-ins the
// layer reads (platform/colour/StandIns.h).
#include <cstdint>
#include <string>

#include "platform/colour/TcmsCall.h"

namespace Platform::cms::testing {

using Call = Platform::cms::Call;

// The n-th call (1-based, counted from now) of `call` fails with `status` without doing
// anything else; a failing combine reports `failIndex`.
void FailCall(Call call, int32_t n, int32_t status, int32_t failIndex = 0);
void ClearFailures();

// The default database: a folder, none (511) or a refusal status; Reset restores the
// colour folder of the platform.
void SetDefaultDatabase(const std::string& folder);
void SetDefaultDatabaseNone();
void SetDefaultDatabaseStatus(int32_t status);
void ResetDefaultDatabase();

// Number of live objects (instances, profiles, transforms) in the handle table.
int32_t LiveObjectCount();

// The largest single allocation lcms2 asked `instance` for so far (refused or not); 0 for a
// handle that is no instance.
uint64_t LargestLibraryRequest(uint32_t instance);

// 8-bit results of three-channel chains come from the compiled pipeline; off, lcms2 evaluates
// them as it does every other result (also for transforms made before). On by default.
void SetCompiledPipelines(bool enabled);
// Off, the compiled pipeline runs its portable kernel as on a processor without AVX2.
void SetVectorUnitAllowed(bool allowed);

}  // namespace Platform::cms::testing
