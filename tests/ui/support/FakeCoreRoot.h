#pragma once
// The core root for the interface's tests: cameras in a real camera list (which lets go of a
// camera that reports its removal), scripted results and throws for every call, and the order
// of the calls made.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "camera_core/CameraList.h"
#include "ui/context/CoreRootApi.h"

namespace uitest {

class FakeCoreRoot final : public TethrixUi::CoreRootApi {
public:
    FakeCoreRoot();
    ~FakeCoreRoot() override;

    bool GetInstance() override;
    bool HasRoot() const override { return rootMade_; }
    void OpenDriver() override;
    bool FamilyOpen(const std::string& family) const override;
    void UpdateCameraList() override;
    void PollCameraList() override;
    int32_t GetCount() override;
    OrxRef<TethrixCore::Camera> GetCameraAt(int32_t index) override;

    void ResetTransferStatistics() override { calls.push_back("ResetTransferStatistics"); }
    void GetTransferRate(float& rate, int32_t& count) override {
        rate = transferRate;
        count = copies;
    }
    void GetElapsedRate(float& rate) override { rate = elapsedRate; }
    TethrixCore::TransferCounters GetTransferCounters() override { return counters; }

    void CreateColorEngine() override;
    void CreateImagePool() override { calls.push_back("CreateImagePool"); }
    void CreateMemoryPool() override { calls.push_back("CreateMemoryPool"); }
    bool HasColorEngine() const override { return colorEngine_; }
    void DeleteImagePool() override;
    void DeleteRoot() override;
    void DeleteMemoryPool() override { calls.push_back("DeleteMemoryPool"); }
    void DeleteColorEngine() override;

    // Cameras the next UpdateCameraList lists (added to the list).
    void Plug(const OrxRef<TethrixCore::Camera>& camera) { pending_.push_back(camera); }
    TethrixCore::CameraList& List() { return list_; }
    size_t CallCount(const std::string& call) const;

    // Scripts. An OpenDriver error code (0 none, -1 a standard exception).
    int32_t openDriverError = 0;
    std::map<std::string, bool> families{{"SCSI", true}, {"Gen3Body", true}, {"OmniBack", true}, {"Gen4Body", true}};
    // Codes UpdateCameraList throws first, in order, before it lists (-1: a standard exception).
    std::deque<int32_t> updateErrors;
    bool rootAvailable = true;
    // Whether the image pool's deletion ends the colour engine, as the real pool does.
    bool imagePoolEndsColourEngine = true;
    std::function<void()> onPoll;
    std::function<void()> onUpdate;

    float transferRate = 0;
    float elapsedRate = 0;
    int32_t copies = 0;
    TethrixCore::TransferCounters counters;

    std::vector<std::string> calls;

private:
    TethrixCore::CameraList list_;
    std::vector<OrxRef<TethrixCore::Camera>> pending_;
    bool rootMade_ = false;
    bool colorEngine_ = false;
};

}  // namespace uitest
