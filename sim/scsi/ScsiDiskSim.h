#pragma once
// A plain disk of another vendor on the bus: answers INQUIRY, TEST UNIT READY and READ(10)
// only, so that the camera search has something to skip.
#include <memory>

#include "sim/scsi/ScsiTarget.h"
#include "sim/scsi/SectorStore.h"

namespace simscsi {

class ScsiDiskSim final : public ScsiTarget {
public:
    ScsiDiskSim() : store_(fatgen::FatGeometry{16, 63, 100}) {}
    ScsiReply Execute(const ScsiCommand& command) override;

private:
    SectorStore store_;
};

}  // namespace simscsi
