#pragma once
// Plug-in cameras over a simulated driver module, bound as the root binds it (mode 1), with
// manual delivery: notifications wait for sim.Pump(). The cameras are closed and the session
// ended after each test.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "camera_core/LumoDCCamera.h"
#include "camera_core/ReadTextAttribute.h"
#include "foundation/BBPlugIn.h"
#include "foundation/LoadModule.h"
#include "foundation/OrxErrp.h"
#include "sim/plugins/client/SimPlugin.h"

class PlugInFixture : public ::testing::Test {
protected:
    explicit PlugInFixture(const char* module = "TLXGen4Body.dll", int32_t kind = 2) : sim(module), kind_(kind) {
        sim.Reset();
        plugin = OrxRef<PictavelCore::BBPlugIn>(new PictavelCore::BBPlugIn(PictavelCore::LoadModule(module)));
        if (!plugin->Load()) throw std::runtime_error(std::string("cannot bind ") + module);
        if (plugin->QLNXInitialize(QLNX_MODE_CAMERAS, &session) != QLNX_OK) throw std::runtime_error("no session");
    }
    ~PlugInFixture() override {
        CloseAll();
        if (session != 0) plugin->QLNXTerminate(session);
    }

    // Adds a simulated camera ("name=Cam ...") and opens a plug-in camera over it.
    OrxRef<TethrixCore::LumoDCCamera> Open(const std::string& setup) {
        OrxRef<TethrixCore::LumoDCCamera> camera = Make(setup);
        camera->OpenCamera();
        return camera;
    }

    // The same, without opening it.
    OrxRef<TethrixCore::LumoDCCamera> Make(const std::string& setup) {
        if (sim.AddCamera(setup) != QLNX_OK) throw std::runtime_error("cannot add " + setup);
        const std::string name = NameOf(setup);
        OrxRef<TethrixCore::LumoDCCamera> camera(
            new TethrixCore::LumoDCCamera(plugin, session, name, CameraRef(name), kind_));
        cameras.push_back(camera);
        return camera;
    }

    void CloseAll() {
        for (const auto& camera : cameras) camera->CloseCamera();
        cameras.clear();
    }

    // The folder below the camera's root reached through the named sub-folders.
    static OrxRef<TethrixCore::AbstractFolder> FolderAt(TethrixCore::Camera& camera,
                                                        std::initializer_list<std::string> names) {
        OrxRef<TethrixCore::AbstractFolder> folder = camera.GetRootFolder();
        for (const std::string& name : names) {
            OrxRef<TethrixCore::AbstractFolder> child;
            for (folder->GetFirstFolder(child); child; folder->GetNextFolder(child)) {
                if (child->GetName() == name) break;
            }
            if (!child) throw std::runtime_error("no folder " + name);
            folder = child;
        }
        return folder;
    }

    // The code of what `call` threw; 0 when it threw nothing.
    static int32_t Code(const std::function<void()>& call) {
        try {
            call();
        } catch (const OrxErrp& error) {
            return error->GetCode();
        }
        return 0;
    }

    qlnxsim::SimPlugin sim;
    OrxRef<PictavelCore::BBPlugIn> plugin;
    QLNXRef session = 0;
    std::vector<OrxRef<TethrixCore::LumoDCCamera>> cameras;

    static std::string NameOf(const std::string& setup) {
        const size_t start = setup.find("name=");
        if (start == std::string::npos) throw std::runtime_error("a test camera needs a name");
        const size_t end = setup.find(' ', start);
        return setup.substr(start + 5, end == std::string::npos ? std::string::npos : end - start - 5);
    }

    // A new reference of the named camera from a camera iterator of the session.
    QLNXRef CameraRef(const std::string& name) {
        QLNXRef iterator = 0;
        plugin->QLNXAllocCameraIterator(session, &iterator);
        QLNXRef found = 0;
        QLNXRef camera = 0;
        while (found == 0 && plugin->QLNXIteratorNext(iterator, &camera) == QLNX_OK) {
            std::string text;
            TethrixCore::ReadTextAttribute(*plugin, camera, QLNX_ATTR_CAMERA_NAME, text);
            if (text == name) {
                found = camera;
            } else {
                plugin->QLNXFreeRef(camera);
            }
        }
        plugin->QLNXFreeRef(iterator);
        if (found == 0) throw std::runtime_error("the plug-in does not list " + name);
        return found;
    }

private:
    int32_t kind_;
};
