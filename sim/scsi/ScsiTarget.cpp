#include "sim/scsi/ScsiTarget.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

namespace simscsi {

ScsiReply ScsiReply::Check(uint8_t senseByte2, int64_t information) {
    ScsiReply reply;
    reply.targetStatus = 2;
    reply.sense[0] = information >= 0 ? 0xF0 : 0x70;
    reply.sense[2] = senseByte2;
    if (information >= 0) {
        Platform::StoreBig32(&reply.sense[3], uint32_t(information));
    }
    reply.sense[7] = 10;
    return reply;
}

std::vector<uint8_t> InquiryData(const char* vendor, const char* product, const char* revision, uint32_t length) {
    std::vector<uint8_t> data(48, 0);
    data[3] = 2;
    data[4] = 43;
    auto put = [&](size_t at, size_t width, const char* text) {
        std::memset(&data[at], ' ', width);
        std::memcpy(&data[at], text, std::min(width, std::strlen(text)));
    };
    put(8, 8, vendor);
    put(16, 16, product);
    put(32, 6, revision);
    data.resize(std::min<size_t>(length, data.size()));
    return data;
}

}  // namespace simscsi
