#pragma once
// A SCSI camera body with a FAT16 memory card, as the SDK finds it behind ASPI:
//
// - INQUIRY: vendor at 8, product id at 16, revision at 32.
// - TEST UNIT READY: good, or "not ready" for a few calls after an end of access that asked
//   the camera to re-read its card, and after a firmware commit while it restarts.
// - READ(10), WRITE(10), VERIFY(10) on the card's SectorStore: beyond the capacity "illegal
//   request"; a bad sector "medium error" with its address in the information field.
// - 0xEF: the 16-byte status record for a 4-byte selector (host access handshake, capture
//   timeline, memory erase, end of access).
// - 0xEE: reset, clock, identification text, firmware staging and commit.
// - 0xED / 0xEC: read and write the memory images by slot.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/scsi/ScsiTarget.h"
#include "sim/scsi/ScsiTargetConfig.h"
#include "sim/scsi/SectorStore.h"

namespace simscsi {

class ScsiCameraSim final : public ScsiTarget {
public:
    explicit ScsiCameraSim(ScsiTargetConfig config = {});

    ScsiReply Execute(const ScsiCommand& command) override;
    // The picture goes where a capture's goes (the card takes the first free name), at once.
    void TakePicture() override;

    // --- scripting ----------------------------------------------------------------------
    SectorStore& Card() { return *card_; }
    std::shared_ptr<SectorStore> CardStore() { return card_; }
    // A freshly made (unformatted) card of the configured geometry, or `card`; reports bit 3.
    void InsertCard(std::shared_ptr<SectorStore> card = nullptr);
    void ExchangeCard(std::shared_ptr<SectorStore> card = nullptr) { InsertCard(std::move(card)); }
    void RemoveCard();
    void RaiseAttention();
    void SetNoRoom(bool full);
    void SetReady(bool ready);
    // The camera changed its card by itself (reports byte 3 bit 5 once).
    void ModifyCardOnCamera();
    void SetMemoryImages(std::vector<std::vector<uint8_t>> images);
    // Sets the clock; one that runs (ScsiTargetConfig::clockRuns) goes on from there with the
    // platform clock.
    void SetClock(const std::array<uint8_t, 6>& bytes);

    // --- observing ----------------------------------------------------------------------
    const std::vector<std::vector<uint8_t>>& MemoryImages() const { return memory_; }
    // The clock now: year since 1900, month, day, hour, minute, second.
    std::array<uint8_t, 6> ClockBytes() const;
    const std::vector<uint8_t>& Firmware() const { return firmware_; }
    const std::vector<uint8_t>& Staging() const { return staging_; }
    uint32_t StagingGaps() const { return stagingGaps_; }
    const std::string& Revision() const { return revision_; }
    bool HostAccess() const { return hostAccess_; }
    // Every selector the camera was queried with, in order (none once told to keep none).
    const std::vector<std::array<uint8_t, 4>>& Selectors() const { return selectors_; }
    // Whether the camera keeps the selectors (it does until told otherwise). The studio's
    // cameras, which answer as long as their client asks and which no one reads, keep none.
    void KeepSelectors(bool keep);
    uint32_t Captures() const { return captures_; }
    const ScsiTargetConfig& Config() const { return config_; }

private:
    ScsiReply Status(const ScsiCommand& command);
    ScsiReply Vendor(const ScsiCommand& command);
    ScsiReply Sectors(const ScsiCommand& command);
    ScsiReply Memory(const ScsiCommand& command);
    ScsiReply TestUnitReady();
    void Query(const std::array<uint8_t, 4>& selector);
    std::array<uint8_t, 16> StatusRecord();
    void FinishCapture();
    void StorePicture();
    // A new picture would go to the card, which cannot store one more of its format.
    bool CardFull();
    std::vector<uint8_t> NewPicture();

    ScsiTargetConfig config_;
    std::shared_ptr<SectorStore> card_;
    bool cardPresent_;
    std::array<uint8_t, 6> clock_{101, 3, 1, 10, 0, 0};  // as last set, at clockSetMs_
    uint64_t clockSetMs_;
    std::vector<std::vector<uint8_t>> memory_;
    std::string revision_;
    bool ready_;

    bool hostAccess_ = false;
    uint32_t accessQueries_ = 0;
    bool attention_ = false;
    bool exchanged_ = false;
    bool changed_ = false;
    bool noRoom_ = false;
    bool fullAtCapture_ = false;  // the capture query found no room on the card
    uint32_t endAccessTursLeft_ = 0;
    uint32_t restartTursLeft_ = 0;

    uint32_t readyPolls_ = 0;
    bool capturing_ = false;
    bool captureDone_ = false;
    uint32_t donePolls_ = 0;
    uint32_t captures_ = 0;

    std::vector<uint8_t> staging_;
    std::vector<uint8_t> firmware_;
    uint32_t stagingGaps_ = 0;
    std::vector<std::array<uint8_t, 4>> selectors_;
    bool keepSelectors_ = true;
    uint8_t lastSense_[18] = {};
};

}  // namespace simscsi
