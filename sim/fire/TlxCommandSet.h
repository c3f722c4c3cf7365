#pragma once
// The camera's command set: INQUIRY (0x12) and 0xE0-0xE7 on the file tree and the properties.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/fire/CameraConfig.h"
#include "sim/fire/CameraFs.h"
#include "sim/fire/PropertyStore.h"

namespace simfire {

constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpOpen = 0xE0;
constexpr uint8_t kOpClose = 0xE1;
constexpr uint8_t kOpRead = 0xE2;
constexpr uint8_t kOpWrite = 0xE3;
constexpr uint8_t kOpGet = 0xE4;
constexpr uint8_t kOpSet = 0xE5;
constexpr uint8_t kOpExecute = 0xE6;
constexpr uint8_t kOpExecuteAsync = 0xE7;

// Unsolicited event codes.
constexpr uint32_t kEventCardInserted = 1;
constexpr uint32_t kEventCardRemoved = 2;
constexpr uint32_t kEventRefresh = 3;
constexpr uint32_t kEventContents = 4;
constexpr uint32_t kEventShutter = 5;

// The 12-byte descriptor, decoded.
struct TlxCommand {
    uint8_t opcode = 0;
    uint16_t id = 0;
    uint32_t offset = 0;        // 24-bit
    uint32_t length = 0;        // 24-bit (INQUIRY: byte 4)
    std::vector<uint8_t> data;  // data sent to the camera

    static TlxCommand Decode(const uint8_t descriptor[12]);
};

struct TlxAnswer {
    uint32_t code = 0;
    std::vector<uint8_t> data;  // data for the host
    bool resetAfterStatus = false;
};

class TlxCommandSet {
public:
    using EventSink = std::function<void(uint32_t code)>;

    TlxCommandSet(const CameraConfig& config, CameraFs& fs, PropertyStore& properties, EventSink events);

    TlxAnswer Execute(const TlxCommand& command);

    void InsertCard(uint32_t card);
    void RemoveCard(uint32_t card);
    std::string Revision();
    uint32_t CaptureCount() const { return captures_; }
    // The shutter released on the camera itself, as sub-command 8 releases it; the picture's
    // time is `time` when given, else the camera's clock.
    TlxAnswer TakePicture(std::optional<uint32_t> time = std::nullopt) { return Capture(time); }
    // The folder a capture goes to now.
    std::string CaptureFolder() const;

private:
    TlxAnswer Inquiry(const TlxCommand& c);
    TlxAnswer Open(const TlxCommand& c);
    TlxAnswer Read(const TlxCommand& c);
    TlxAnswer Write(const TlxCommand& c);
    TlxAnswer Execute6(const TlxCommand& c);
    TlxAnswer Capture(std::optional<uint32_t> time = std::nullopt);
    bool IsUploadTarget(const std::string& path) const;
    // Takes the uploads staged into `folder` ("FIRMWARE" or "IMAGER") in place of its files.
    void InstallStaged(const char* folder);
    // The top-level folder (MEMORY, CARD0, CARD1) of a folder below the root.
    std::string StorageOf(const std::string& folder) const;
    // Moves the format and the install on to the current time.
    void Tick();

    const CameraConfig& config_;
    CameraFs& fs_;
    PropertyStore& properties_;
    EventSink events_;
    std::map<uint16_t, std::string> bound_;  // transfer id -> camera path
    // Transfer id -> the upload written so far. A firmware or imager file changes only when
    // the camera takes a whole upload; a cancelled or broken one leaves the old file.
    std::map<uint16_t, std::vector<uint8_t>> staged_;
    uint64_t installEnd_ = 0;
    bool installed_ = false;
    bool formatting_ = false;
    uint64_t formatStart_ = 0;
    uint32_t captures_ = 0;
};

}  // namespace simfire
