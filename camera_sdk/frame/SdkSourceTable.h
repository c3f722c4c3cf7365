#pragma once
// Source handle -> source object (not owned).

#include "camera_sdk/frame/SdkHandleTable.h"

class SdkSource;

class SdkSourceTable : public SdkHandleTable<SdkSource> {
public:
    SdkSourceTable() : SdkHandleTable<SdkSource>(SdkHandleCounters::SourceCounter()) {}
};
