#pragma once
// Source handle -> source object (not owned).

#include "camera_sdk/frame/SdkHandleTable.h"

namespace TethrixSdk {

class SdkSource;

class SdkSourceTable : public SdkHandleTable<SdkSource> {
public:
    SdkSourceTable() : SdkHandleTable<SdkSource>(SdkHandleCounters::SourceCounter()) {}
};

}  // namespace TethrixSdk
