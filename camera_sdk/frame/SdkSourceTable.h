#pragma once
// Source handle -> source object, owned: removing an entry destroys its source.

#include <memory>

#include "camera_sdk/frame/SdkHandleTable.h"
#include "sdk_base/source/SdkSource.h"

namespace TethrixSdk {

class SdkSourceTable : public SdkHandleTable<SdkSource, std::unique_ptr<SdkSource>> {
public:
    SdkSourceTable() : SdkHandleTable<SdkSource, std::unique_ptr<SdkSource>>(SdkHandleCounters::SourceCounter()) {}
};

}  // namespace TethrixSdk
