#include "sim/scsi/ScsiDiskSim.h"

namespace simscsi {

ScsiReply ScsiDiskSim::Execute(const ScsiCommand& command) {
    switch (command.Opcode()) {
        case 0x12: {
            ScsiReply reply;
            reply.data = InquiryData("QUANTIX", "FIREBALL 1080S", "0A0B", command.cdb[4]);
            return reply;
        }
        case 0x00:
            return {};
        case 0x28: {
            const uint32_t first = command.Be32(2);
            const uint32_t count = command.Be16(7);
            if (uint64_t(first) + count > store_.SectorCount() || command.dataLength != count * fatgen::kSectorBytes) {
                return ScsiReply::Check(kSenseIllegalRequest);
            }
            ScsiReply reply;
            reply.data = store_.Bytes(first, count);
            return reply;
        }
        default:
            return ScsiReply::Check(kSenseIllegalRequest);
    }
}

}  // namespace simscsi
