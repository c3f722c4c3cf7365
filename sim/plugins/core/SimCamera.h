#pragma once
// One simulated camera: identity, properties in the order the camera lists them, and its
// tree (root -> MEMORY, CARD0/DCIM/100TLX on a DCF body or CARD0/100TLX on the others, CARD1).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/plugins/core/SimCameraSetup.h"
#include "sim/plugins/core/SimFamily.h"
#include "sim/plugins/core/SimNode.h"
#include "sim/plugins/core/SimProperty.h"

namespace qlnxsim {

// Faults a scene asks of a camera, for clients that cannot script them.
struct SimOnDemandFaults {
    bool unplugAtShutter = false;
    uint64_t unplugAfterBytes = 0;  // 0: never
    uint64_t bytesRead = 0;
    int32_t busyCommands = 0;
};

class SimCamera {
public:
    SimCamera(int32_t id, const SimFamily& family, const SimCameraSetup& setup);

    int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    const std::string& Model() const { return model_; }
    const std::string& Firmware() const { return firmware_; }
    // The SimRaw preset of its pictures.
    const std::string& Preset() const { return preset_; }
    int32_t PictureWidth() const { return pictureWidth_; }
    int32_t PictureHeight() const { return pictureHeight_; }
    const SimFamily& Family() const { return family_; }
    // A DCF body keeps its picture folders in the card's DCIM folder; the others on the card itself.
    bool Dcf() const { return family_.kind == FamilyKind::Gen4Body; }
    bool Removed() const { return removed_; }
    void MarkRemoved() { removed_ = true; }
    bool CardFull() const { return cardFull_; }
    SimOnDemandFaults& OnDemand() { return onDemand_; }
    void SetCardFull(bool full) { cardFull_ = full; }

    std::vector<SimProperty>& Properties() { return properties_; }
    SimProperty* Find(const std::string& key);
    int32_t IntOf(const std::string& key);
    std::string TextOf(const std::string& key);  // text, or the list text

    const std::shared_ptr<SimNode>& Root() const { return root_; }
    std::shared_ptr<SimNode> Resolve(const std::string& path) const;  // "/MEMORY/X.DCR"; "/" is the root
    // Makes the card nodes match "storageCardsPresent"; answers the nodes added and removed.
    void SyncCards(std::vector<std::shared_ptr<SimNode>>& added, std::vector<std::shared_ptr<SimNode>>& removed);

    int32_t NextPictureNumber() { return ++pictures_; }

    // The clock runs from what was last set (unless the camera's setup stopped it): brings
    // "clockSec" up to now. Called before the property is read.
    void SyncClock();
    // "clockSec" was set: the clock runs on from the new value.
    void ClockWasSet();
    void AdvanceClock(int32_t seconds);
    // "YYYY:MM:DD HH:MM:SS" of the clock, as pictures carry it.
    std::string ClockText();
    // The clock is set to the computer's local wall-clock time, as when it was synchronised.
    void SetClockToHostTime();

    // The moment a read of `bytes` of its files, asked for at `asked`, ends on the bus: its data
    // crosses once the reads before it have; `asked`, for a camera without a speed limit.
    std::chrono::steady_clock::time_point ReadEnds(uint64_t bytes, std::chrono::steady_clock::time_point asked);

private:
    int32_t id_;
    SimFamily family_;
    std::string name_;
    std::string model_;
    std::string firmware_;
    std::string preset_;
    int32_t pictureWidth_;
    int32_t pictureHeight_;
    bool removed_ = false;
    bool cardFull_ = false;
    SimOnDemandFaults onDemand_;
    int32_t pictures_ = 0;
    bool clockRuns_;
    std::chrono::steady_clock::time_point clockMark_;
    uint64_t bytesPerSecond_;  // 0: no limit
    std::chrono::steady_clock::time_point busFree_{};
    std::vector<SimProperty> properties_;
    std::shared_ptr<SimNode> root_;
};

}  // namespace qlnxsim
