#pragma once
// A scripted colour system, installed while it lives: the colour module present or absent,
// the colour folder absent or any path, the system folder, the screen profile.
#include <optional>
#include <string>

#include "platform/ColorSystem.h"

namespace PictavelCore::testing {

class FakeColorSystem : public Platform::ColorSystem {
public:
    // Starts with the module present, no colour folder, a system folder that does not exist
    // and no screen profile.
    FakeColorSystem();
    ~FakeColorSystem() override;

    void SetModuleAvailable(bool available) { moduleAvailable_ = available; }
    void SetColorDirectory(std::optional<std::string> folder) { colorDirectory_ = std::move(folder); }
    void SetSystemDirectory(std::string folder) { systemDirectory_ = std::move(folder); }
    void SetMonitorProfilePath(std::string path) { monitorProfile_ = std::move(path); }

    bool ColorModuleAvailable() const override { return moduleAvailable_; }
    std::optional<std::string> ColorDirectory() const override { return colorDirectory_; }
    std::string SystemDirectory() const override { return systemDirectory_; }
    std::string MonitorProfilePath() const override { return monitorProfile_; }

private:
    const Platform::ColorSystem* previous_;
    bool moduleAvailable_ = true;
    std::optional<std::string> colorDirectory_;
    std::string systemDirectory_ = "/nonexistent-system-folder";
    std::string monitorProfile_;
};

}  // namespace PictavelCore::testing
