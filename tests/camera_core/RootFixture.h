#pragma once
// What the root's tests share: a scripted SDK, test cameras made by the family makers, and the
// root destroyed after each test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "foundation/OrxErrp.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/camera_core/support/FakeSdk.h"

class RootFixture : public ::testing::Test {
protected:
    RootFixture() {
        TethrixCore::SetPlugInCameraMaker([this](const TethrixCore::PlugInCameraArgs& args) {
            OrxRef<coretest::FakePlugInCamera> camera(new coretest::FakePlugInCamera(args));
            made_.push_back(camera);
            if (onMake) onMake(*camera);
            return OrxRef<TethrixCore::Camera>(camera);
        });
        TethrixCore::SetSdkCameraMaker([this](const SdkSourceDescriptor& descriptor) {
            OrxRef<coretest::FakeSdkCamera> camera(new coretest::FakeSdkCamera(descriptor));
            made_.push_back(camera);
            if (onMake) onMake(*camera);
            return OrxRef<TethrixCore::Camera>(camera);
        });
    }
    ~RootFixture() override {
        TethrixCore::CameraWerks::DestroyInstance();
        ForgetCameras();
        TethrixCore::SetPlugInCameraMaker(nullptr);
        TethrixCore::SetSdkCameraMaker(nullptr);
    }

    TethrixCore::CameraWerks& Root() { return *TethrixCore::CameraWerks::GetInstance(); }

    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        TethrixCore::CameraList& list = Root().GetCameraList();
        for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetCameraAt(i)->GetName());
        return names;
    }

    // Lets go of the cameras the makers made (and of the plug-ins they hold).
    void ForgetCameras() { made_.clear(); }

    // The names of the cameras the makers made, in the order they were made.
    std::vector<std::string> Made() const {
        std::vector<std::string> names;
        for (const auto& camera : made_) names.push_back(camera->GetName());
        return names;
    }
    coretest::FakeCamera& MadeCamera(const std::string& name) {
        for (const auto& camera : made_) {
            if (camera->GetName() == name) return *camera;
        }
        throw std::runtime_error("no camera " + name);
    }

    // The code and the text of what `call` threw; 0 and "" when it threw nothing.
    static std::pair<int32_t, std::string> Error(const std::function<void()>& call) {
        try {
            call();
        } catch (const OrxErrp& error) {
            return {error->GetCode(), error->GetText()};
        }
        return {0, ""};
    }

    coretest::FakeSdk sdk;
    // Runs on every camera a maker made, before the root opens it.
    std::function<void(coretest::FakeCamera&)> onMake;

private:
    std::vector<OrxRef<coretest::FakeCamera>> made_;
};
