#pragma once
// One simulated fourth-generation camera, bound as the root binds its plug-in, for the
// benchmarks: the module stays loaded and the session open for the whole run.
#include <stdexcept>
#include <string>

#include "camera_core/LumoDCCamera.h"
#include "foundation/BBPlugIn.h"
#include "foundation/LoadModule.h"
#include "sim/plugins/client/SimPlugin.h"

class PlugInStudio {
public:
    // `module`: a build of the fourth-generation driver, by name or path.
    explicit PlugInStudio(const std::string& setup = "name=Bench", const std::string& module = "TLXGen4Body.dll")
        : sim_(module) {
        sim_.Reset();
        plugin_ = OrxRef<PictavelCore::BBPlugIn>(new PictavelCore::BBPlugIn(PictavelCore::LoadModule(module)));
        if (!plugin_->Load() || plugin_->QLNXInitialize(QLNX_MODE_CAMERAS, &session_) != QLNX_OK) {
            throw std::runtime_error("the simulated plug-in does not open");
        }
        if (sim_.AddCamera(setup) != QLNX_OK) throw std::runtime_error("no camera");
        QLNXRef iterator = 0;
        QLNXRef camera = 0;
        plugin_->QLNXAllocCameraIterator(session_, &iterator);
        plugin_->QLNXIteratorNext(iterator, &camera);
        plugin_->QLNXFreeRef(iterator);
        camera_ =
            OrxRef<TethrixCore::LumoDCCamera>(new TethrixCore::LumoDCCamera(plugin_, session_, "Bench", camera, 2));
        camera_->OpenCamera();
    }
    ~PlugInStudio() {
        camera_->CloseCamera();
        camera_.Release();
        plugin_->QLNXTerminate(session_);
    }

    const qlnxsim::SimPlugin& Sim() const { return sim_; }
    const PictavelCore::BBPlugIn& PlugIn() const { return *plugin_; }
    TethrixCore::LumoDCCamera& Camera() { return *camera_; }
    const OrxRef<TethrixCore::LumoDCCamera>& CameraRef() const { return camera_; }
    // A folder directly below the camera's root.
    OrxRef<TethrixCore::AbstractFolder> Folder(const std::string& name) {
        const OrxRef<TethrixCore::AbstractFolder> root = camera_->GetRootFolder();
        OrxRef<TethrixCore::AbstractFolder> folder;
        for (root->GetFirstFolder(folder); folder && folder->GetName() != name; root->GetNextFolder(folder)) {
        }
        return folder;
    }

private:
    qlnxsim::SimPlugin sim_;
    OrxRef<PictavelCore::BBPlugIn> plugin_;
    QLNXRef session_ = 0;
    OrxRef<TethrixCore::LumoDCCamera> camera_;
};
