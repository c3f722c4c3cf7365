#include "ui/app/CoreRoot.h"

#include "camera_images/CameraImageModules.h"
#include "camera_images/ProImageCaptureFactory.h"
#include "foundation/BlockOMemoryPool.h"
#include "imaging/ColorEngine.h"
#include "imaging/ImagePool.h"

namespace TethrixUi {

using TethrixCore::CameraWerks;

bool CoreRoot::GetInstance() {
    root_ = CameraWerks::GetInstance();
    return root_ != nullptr;
}

bool CoreRoot::HasRoot() const { return root_ != nullptr; }

void CoreRoot::OpenDriver() { root_->OpenDriver(); }

bool CoreRoot::FamilyOpen(const std::string& family) const {
    if (root_ == nullptr) return false;
    if (family == "SCSI") return root_->IsFamilyOpen(CameraWerks::kSdkFamily);
    if (family == "Gen3Body") return root_->IsFamilyOpen(CameraWerks::kGen3Family);
    if (family == "OmniBack") return root_->IsFamilyOpen(CameraWerks::kBackFamily);
    if (family == "Gen4Body") return root_->IsFamilyOpen(CameraWerks::kGen4Family);
    return false;
}

void CoreRoot::UpdateCameraList() { root_->UpdateCameraList(); }

void CoreRoot::PollCameraList() { root_->PollCameraList(); }

int32_t CoreRoot::GetCount() { return root_ == nullptr ? 0 : root_->GetCameraList().GetCount(); }

OrxRef<TethrixCore::Camera> CoreRoot::GetCameraAt(int32_t index) { return root_->GetCameraList().GetCameraAt(index); }

void CoreRoot::ResetTransferStatistics() { TethrixCore::ResetTransferStatistics(); }

void CoreRoot::GetTransferRate(float& rate, int32_t& count) { TethrixCore::GetTransferRate(rate, count); }

void CoreRoot::GetElapsedRate(float& rate) { TethrixCore::GetElapsedRate(rate); }

TethrixCore::TransferCounters CoreRoot::GetTransferCounters() { return TethrixCore::GetTransferCounters(); }

void CoreRoot::CreateColorEngine() {
    if (PictavelCore::ColorEngine* engine = PictavelCore::ColorEngine::Get(0, 1))
        engine->SetCacheLimit(PictavelCore::ColorEngine::kProgramCacheLimit);
}

// The camera images' modules open with the pool, and captures of plug-in cameras get their
// camera raw images.
void CoreRoot::CreateImagePool() {
    static PictavelCore::ProImageCaptureFactory captureImages;
    TethrixCore::CaptureImageFactory::Install(&captureImages);
    PictavelCore::RegisterCameraImageModules();
    PictavelCore::ImagePool::Get();
}

void CoreRoot::CreateMemoryPool() { PictavelCore::BlockOMemoryPool::GetPool(true); }

bool CoreRoot::HasColorEngine() const { return PictavelCore::ColorEngine::Peek() != nullptr; }

void CoreRoot::DeleteImagePool() { delete PictavelCore::ImagePool::Peek(); }

void CoreRoot::DeleteRoot() {
    if (root_ == nullptr) return;
    root_ = nullptr;
    CameraWerks::DestroyInstance();
}

void CoreRoot::DeleteMemoryPool() { delete PictavelCore::BlockOMemoryPool::Existing(); }

void CoreRoot::DeleteColorEngine() { PictavelCore::ColorEngine::DeleteInstance(); }

}  // namespace TethrixUi
