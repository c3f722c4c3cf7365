#pragma once
// How a simulated SCSI camera answers: identity, card, capture timeline, handshake pacing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/fatgen/FatCardImageBuilder.h"

namespace simscsi {

enum class CaptureTarget { kMemory, kCard };

struct ScsiTargetConfig {
    std::string vendor = "TALVO";
    std::string product = "TLXE3";  // a model-table name, or an unknown one
    std::string revision = "1.00";
    std::string revisionAfterCommit = "1.10";
    std::string identification = "SN0042";  // the text at camera memory 0x1F800

    fatgen::FatGeometry geometry{4, 32, 250};  // the card's, reported in status bytes 9-12
    bool cardPresent = true;

    uint8_t formatCode = 0x00;  // status byte 6: sensor code and bit 7
    bool ready = true;          // status byte 7 bit 0
    bool statusBit1 = false;    // status byte 7 bit 1
    uint32_t memoryImages = 0;  // images in the camera's memory at the start
    bool clockRuns = false;     // the clock runs on from what was last set, or keeps it

    uint32_t accessAfterPolls = 0;  // host access is granted at the query after this many
    uint32_t endAccessTurs = 2;     // TURs answered "not ready" after an end of access with byte 2 = 4
    uint32_t restartTurs = 3;       // TURs answered "not ready" after a firmware commit

    uint32_t readyAfterPolls = 0;    // {0,0,0,2} polls before capture byte 4 bit 0
    uint8_t captureModeBits = 0x02;  // capture byte 4 bits 1 and 4
    uint32_t doneAfterPolls = 2;     // {2,0,x,2} polls until the capture is done
    bool bit4DuringCapture = false;  // byte 4 bit 4 appears during the capture
    CaptureTarget captureTarget = CaptureTarget::kMemory;
    uint32_t eraseLeaves = 0;  // memory images left by the erase

    uint8_t diagnosticSense = 0;  // SEND DIAGNOSTIC: 0 good, else check condition with this key

    // Content of a new picture (number from 1); empty: pattern data of the raw size.
    std::function<std::vector<uint8_t>(uint32_t number)> captureContent;
};

// The size of a raw file of this format code, from the simulator's own table (0: unknown).
uint32_t SimRawFileSize(uint8_t formatCode);

}  // namespace simscsi
