#pragma once
// The core root of the running program: CameraWerks, the core's statistics, the memory-block
// pool and the imaging singletons.
#include "camera_core/CameraWerks.h"
#include "ui/context/CoreRootApi.h"

namespace TethrixUi {

class CoreRoot final : public CoreRootApi {
public:
    bool GetInstance() override;
    bool HasRoot() const override;
    void OpenDriver() override;
    bool FamilyOpen(const std::string& family) const override;
    void UpdateCameraList() override;
    void PollCameraList() override;
    int32_t GetCount() override;
    OrxRef<TethrixCore::Camera> GetCameraAt(int32_t index) override;

    void ResetTransferStatistics() override;
    void GetTransferRate(float& rate, int32_t& count) override;
    void GetElapsedRate(float& rate) override;
    TethrixCore::TransferCounters GetTransferCounters() override;

    void CreateColorEngine() override;
    void CreateImagePool() override;
    void CreateMemoryPool() override;
    bool HasColorEngine() const override;
    void DeleteImagePool() override;
    void DeleteRoot() override;
    void DeleteMemoryPool() override;
    void DeleteColorEngine() override;

private:
    TethrixCore::CameraWerks* root_ = nullptr;
};

}  // namespace TethrixUi
