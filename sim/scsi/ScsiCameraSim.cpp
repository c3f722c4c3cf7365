#include "sim/scsi/ScsiCameraSim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "sim/fatgen/FatCardEditor.h"

namespace simscsi {
namespace {

constexpr uint32_t kIdentificationAddress = 0x1F800;
constexpr uint32_t kIdentificationBytes = 16;
constexpr uint8_t kCardPresent = 0x04;
constexpr uint8_t kCardExchanged = 0x08;
constexpr uint8_t kNoRoom = 0x10;
constexpr uint8_t kCardChanged = 0x20;

struct SensorRow {
    uint32_t thumbnailWidth, thumbnailHeight, width, height;
};
constexpr SensorRow kSensors[] = {{160, 128, 1280, 1024}, {192, 128, 1536, 1024}, {192, 128, 3072, 2048}};

// The clock bytes `seconds` later, counted on the calendar without a zone.
std::array<uint8_t, 6> ClockAfter(const std::array<uint8_t, 6>& clock, uint64_t seconds) {
    struct tm set {};
    set.tm_year = clock[0];
    set.tm_mon = clock[1] - 1;
    set.tm_mday = clock[2];
    set.tm_hour = clock[3];
    set.tm_min = clock[4];
    set.tm_sec = clock[5];
    const time_t later = timegm(&set) + static_cast<time_t>(seconds);
    struct tm now {};
    if (later < 0 || gmtime_r(&later, &now) == nullptr || now.tm_year > 255) return clock;
    return {uint8_t(now.tm_year), uint8_t(now.tm_mon + 1), uint8_t(now.tm_mday),
            uint8_t(now.tm_hour), uint8_t(now.tm_min),     uint8_t(now.tm_sec)};
}

std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t((i >> ((i & 3) * 8)) ^ (seed * 0x9Du) ^ (i * 7u));
    return bytes;
}

}  // namespace

uint32_t SimRawFileSize(uint8_t formatCode) {
    const uint32_t sensor = formatCode & 0x0F;
    if (sensor >= sizeof kSensors / sizeof kSensors[0]) return 0;
    const SensorRow& row = kSensors[sensor];
    const uint32_t thumbnailBytes = row.thumbnailWidth * row.thumbnailHeight * ((formatCode & 0x80) ? 3 : 1);
    return 2048 + thumbnailBytes + row.width * row.height;
}

ScsiCameraSim::ScsiCameraSim(ScsiTargetConfig config)
    : config_(std::move(config)),
      card_(std::make_shared<SectorStore>(config_.geometry)),
      cardPresent_(config_.cardPresent),
      clockSetMs_(Platform::NowMs()),
      revision_(config_.revision),
      ready_(config_.ready) {
    for (uint32_t i = 0; i < config_.memoryImages; ++i) memory_.push_back(NewPicture());
}

void ScsiCameraSim::InsertCard(std::shared_ptr<SectorStore> card) {
    card_ = card ? std::move(card) : std::make_shared<SectorStore>(config_.geometry);
    config_.geometry = card_->Geometry();
    cardPresent_ = true;
    exchanged_ = true;
}

void ScsiCameraSim::RemoveCard() { cardPresent_ = false; }
void ScsiCameraSim::RaiseAttention() { attention_ = true; }
void ScsiCameraSim::SetNoRoom(bool full) { noRoom_ = full; }
void ScsiCameraSim::SetReady(bool ready) { ready_ = ready; }
void ScsiCameraSim::ModifyCardOnCamera() { changed_ = true; }
void ScsiCameraSim::SetMemoryImages(std::vector<std::vector<uint8_t>> images) { memory_ = std::move(images); }
void ScsiCameraSim::SetClock(const std::array<uint8_t, 6>& bytes) {
    clock_ = bytes;
    clockSetMs_ = Platform::NowMs();
}

std::array<uint8_t, 6> ScsiCameraSim::ClockBytes() const {
    const uint64_t now = Platform::NowMs();
    const uint64_t seconds = config_.clockRuns && now > clockSetMs_ ? (now - clockSetMs_) / 1000 : 0;
    // A clock that has not moved on reads as it was set, whatever its bytes.
    return seconds == 0 ? clock_ : ClockAfter(clock_, seconds);
}

std::vector<uint8_t> ScsiCameraSim::NewPicture() {
    const uint32_t number = ++captures_;
    std::vector<uint8_t> content;
    if (config_.captureContent) content = config_.captureContent(number);
    if (content.empty()) content = Pattern(SimRawFileSize(config_.formatCode), number);
    return content;
}

ScsiReply ScsiCameraSim::Execute(const ScsiCommand& command) {
    ScsiReply reply;
    switch (command.Opcode()) {
        case 0x00:
            reply = TestUnitReady();
            break;
        case 0x03:
            reply.data.assign(lastSense_, lastSense_ + std::min<size_t>(sizeof lastSense_, command.cdb[4]));
            return reply;
        case 0x12:
            reply.data =
                InquiryData(config_.vendor.c_str(), config_.product.c_str(), revision_.c_str(), command.cdb[4]);
            break;
        case 0x1D:
            if (config_.diagnosticSense != 0) reply = ScsiReply::Check(config_.diagnosticSense);
            break;
        case 0x28:
        case 0x2A:
        case 0x2F:
            reply = Sectors(command);
            break;
        case 0xEC:
        case 0xED:
            reply = Memory(command);
            break;
        case 0xEE:
            reply = Vendor(command);
            break;
        case 0xEF:
            reply = Status(command);
            break;
        default:
            reply = ScsiReply::Check(kSenseIllegalRequest);
            break;
    }
    std::memcpy(lastSense_, reply.sense, sizeof lastSense_);
    return reply;
}

ScsiReply ScsiCameraSim::TestUnitReady() {
    if (restartTursLeft_ > 0) {
        --restartTursLeft_;
        return ScsiReply::Check(kSenseNotReady);
    }
    if (endAccessTursLeft_ > 0) {
        --endAccessTursLeft_;
        return ScsiReply::Check(kSenseNotReady);
    }
    return {};
}

ScsiReply ScsiCameraSim::Sectors(const ScsiCommand& command) {
    if (!cardPresent_) return ScsiReply::Check(kSenseNotReady);
    const uint32_t first = command.Be32(2);
    const uint32_t count = command.Be16(7);
    if (uint64_t(first) + count > card_->SectorCount()) return ScsiReply::Check(kSenseIllegalRequest);
    const int64_t bad = card_->FirstBad(first, count);
    if (command.Opcode() == 0x2F) return bad >= 0 ? ScsiReply::Check(kSenseMediumError, bad) : ScsiReply{};
    if (command.dataLength != count * fatgen::kSectorBytes) return ScsiReply::Check(kSenseIllegalRequest);
    if (bad >= 0) return ScsiReply::Check(kSenseMediumError, bad);
    ScsiReply reply;
    if (command.Opcode() == 0x28) {
        reply.data = card_->Bytes(first, count);
        return reply;
    }
    if (command.dataOut == nullptr || command.dataOut->size() != command.dataLength) {
        return ScsiReply::Check(kSenseIllegalRequest);
    }
    for (uint32_t i = 0; i < count; ++i)
        card_->WriteSector(first + i, command.dataOut->data() + size_t(i) * fatgen::kSectorBytes);
    return reply;
}

ScsiReply ScsiCameraSim::Memory(const ScsiCommand& command) {
    const uint32_t address = command.Be32(1);
    const uint32_t length = command.Be32(5);
    const uint8_t slot = command.cdb[9];
    if (slot >= memory_.size() || uint64_t(address) + length > memory_[slot].size() || command.dataLength != length) {
        return ScsiReply::Check(kSenseIllegalRequest);
    }
    ScsiReply reply;
    std::vector<uint8_t>& image = memory_[slot];
    if (command.Opcode() == 0xED) {
        reply.data.assign(image.begin() + address, image.begin() + address + length);
    } else if (command.dataOut != nullptr && command.dataOut->size() == length) {
        std::copy(command.dataOut->begin(), command.dataOut->end(), image.begin() + address);
    } else {
        return ScsiReply::Check(kSenseIllegalRequest);
    }
    return reply;
}

ScsiReply ScsiCameraSim::Vendor(const ScsiCommand& command) {
    const uint8_t subType = command.cdb[1];
    const uint32_t first = command.Be24(4);
    const uint32_t second = command.Be24(7);
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& out = command.dataOut != nullptr ? *command.dataOut : none;
    ScsiReply reply;
    switch (subType) {
        case 2:
            hostAccess_ = false;
            accessQueries_ = 0;
            attention_ = false;
            return reply;
        case 5: {
            if (out.size() < clock_.size()) return ScsiReply::Check(kSenseIllegalRequest);
            std::array<uint8_t, 6> set{};
            std::copy(out.begin(), out.begin() + 6, set.begin());
            SetClock(set);
            return reply;
        }
        case 7: {
            const std::array<uint8_t, 6> clock = ClockBytes();
            reply.data.assign(clock.begin(), clock.end());
            reply.data.resize(std::min<size_t>(reply.data.size(), command.dataLength));
            return reply;
        }
        case 11:
            if (second != kIdentificationAddress) return ScsiReply::Check(kSenseIllegalRequest);
            reply.data.assign(kIdentificationBytes, 0);
            std::memcpy(reply.data.data(), config_.identification.data(),
                        std::min<size_t>(kIdentificationBytes - 1, config_.identification.size()));
            reply.data.resize(std::min<size_t>(reply.data.size(), command.dataLength));
            return reply;
        case 12:
            if (out.size() != first) return ScsiReply::Check(kSenseIllegalRequest);
            if (second != staging_.size()) ++stagingGaps_;
            if (staging_.size() < size_t(second) + first) staging_.resize(size_t(second) + first);
            std::copy(out.begin(), out.end(), staging_.begin() + second);
            return reply;
        case 13:
            staging_.clear();
            stagingGaps_ = 0;
            return reply;
        case 14:
            firmware_ = staging_;
            revision_ = config_.revisionAfterCommit;
            restartTursLeft_ = config_.restartTurs;
            hostAccess_ = false;
            accessQueries_ = 0;
            return reply;
        default:
            return ScsiReply::Check(kSenseIllegalRequest);
    }
}

void ScsiCameraSim::KeepSelectors(bool keep) {
    keepSelectors_ = keep;
    if (!keep) std::vector<std::array<uint8_t, 4>>().swap(selectors_);
}

void ScsiCameraSim::Query(const std::array<uint8_t, 4>& s) {
    if (keepSelectors_) selectors_.push_back(s);
    if (s[0] == 1 && s[1] == 4) {
        const size_t keep = std::min<size_t>(config_.eraseLeaves, memory_.size());
        memory_.resize(keep);
    }
    if ((s[0] & 1) != 0) {
        attention_ = false;
        if (++accessQueries_ > config_.accessAfterPolls) hostAccess_ = true;
    }
    if (s[0] == 0 && s[3] == 0 && (s[2] == 0 || s[2] == 4)) {
        hostAccess_ = false;
        accessQueries_ = 0;
        if (s[2] == 4) {
            // Asked to re-read its card: the camera is busy for a while and then reports it.
            endAccessTursLeft_ = config_.endAccessTurs;
            if (cardPresent_) exchanged_ = true;
        }
    }
    if (s[0] == 0 && s[3] == 2) ++readyPolls_;
    const bool readyToTrigger = readyPolls_ >= config_.readyAfterPolls;
    // A picture the card could not store is refused before it is taken (at the query that opens
    // a capture and at its trigger), never lost after.
    fullAtCapture_ = s[0] == 2 && s[3] != 2 && CardFull();
    if (s[0] == 2 && s[3] == 3 && ready_ && !noRoom_ && !fullAtCapture_ && readyToTrigger) {
        capturing_ = true;
        captureDone_ = false;
        donePolls_ = 0;
    }
    if (s[0] == 2 && s[3] == 2 && capturing_ && ++donePolls_ >= config_.doneAfterPolls) FinishCapture();
}

bool ScsiCameraSim::CardFull() {
    return config_.captureTarget == CaptureTarget::kCard && cardPresent_ &&
           !fatgen::FatCardEditor::Fits(*card_, SimRawFileSize(config_.formatCode));
}

void ScsiCameraSim::FinishCapture() {
    capturing_ = false;
    captureDone_ = true;
    StorePicture();
}

void ScsiCameraSim::TakePicture() { StorePicture(); }

void ScsiCameraSim::StorePicture() {
    std::vector<uint8_t> picture = NewPicture();
    if (config_.captureTarget == CaptureTarget::kCard && cardPresent_) {
        // The camera numbers on from the pictures already on its card.
        char name[16];
        for (uint32_t number = captures_;; ++number) {
            std::snprintf(name, sizeof name, "IMG%05u.TIF", number % 100000);
            if (number >= captures_ + 100000 || !fatgen::FatCardEditor::HasFile(*card_, name)) break;
        }
        const std::array<uint8_t, 6> clock = ClockBytes();
        const int year = std::max(1980, 1900 + clock[0]);
        const auto date = uint16_t(((year - 1980) << 9) | (clock[1] << 5) | clock[2]);
        const auto time = uint16_t((clock[3] << 11) | (clock[4] << 5) | (clock[5] / 2));
        if (fatgen::FatCardEditor::AddFile(*card_, name, date, time, picture)) changed_ = true;
    } else {
        memory_.push_back(std::move(picture));
    }
}

std::array<uint8_t, 16> ScsiCameraSim::StatusRecord() {
    std::array<uint8_t, 16> record{};
    record[1] = hostAccess_ ? 1 : 0;
    record[2] = attention_ ? 1 : 0;
    if (cardPresent_) record[3] |= kCardPresent;
    if (exchanged_) record[3] |= kCardExchanged;
    if (noRoom_ || fullAtCapture_) record[3] |= kNoRoom;
    if (changed_) record[3] |= kCardChanged;
    exchanged_ = false;
    changed_ = false;
    uint8_t capture = config_.captureModeBits & 0x12;
    if (readyPolls_ >= config_.readyAfterPolls) capture |= 0x01;
    if (capturing_ && donePolls_ > 0 && config_.bit4DuringCapture) capture |= 0x10;
    if (captureDone_) capture |= 0x08;
    record[4] = capture;
    record[6] = config_.formatCode;
    record[7] = uint8_t((ready_ ? 1 : 0) | (config_.statusBit1 ? 2 : 0));
    record[8] = uint8_t(std::min<size_t>(memory_.size(), 0xFF));
    if (cardPresent_) {
        record[9] = config_.geometry.heads;
        record[10] = config_.geometry.sectorsPerTrack;
        Platform::StoreBig16(&record[11], config_.geometry.cylinders);
    }
    return record;
}

ScsiReply ScsiCameraSim::Status(const ScsiCommand& command) {
    Query({command.cdb[1], command.cdb[2], command.cdb[3], command.cdb[4]});
    const std::array<uint8_t, 16> record = StatusRecord();
    ScsiReply reply;
    reply.data.assign(record.begin(), record.begin() + std::min<size_t>(record.size(), command.cdb[8]));
    return reply;
}

}  // namespace simscsi
