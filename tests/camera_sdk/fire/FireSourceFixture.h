#pragma once
// The SDK opened over a simulated bus on the fake clock, with one camera plugged before
// the manager looks: helpers to open the camera and its folders through the exported
// functions and to read what went over the bus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "FireSimFixture.h"
#include "sim/firegen/CameraFsBuilder.h"

namespace TethrixSdk {

// A file time of the camera: 10^9 seconds, 9 September 2001, 01:46:40 UTC.
inline constexpr uint32_t kTen = 1000000000;

class FireSourceFixture : public FireSimFixture {
protected:
    ~FireSourceFixture() override {
        if (open_) Stop(false);
    }

    // Closes the camera and the SDK, whose last close takes any folder a test left open;
    // unplugs the camera when asked.
    void Stop(bool unplug = true) {
        if (camera_.handle != 0) DCCloseSource(&camera_);
        DCCloseDriver();
        open_ = false;
        if (unplug) Bus().Unplug(cameraId_);
    }

    // Plugs the camera and opens the SDK with its manager.
    void Start(simfire::CameraConfig config = {}) {
        cameraId_ = Plug(std::move(config));
        const SdkVersionRecord version = {2, 1, 2, 0, 28};
        const int32_t opened = DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER);
        ASSERT_TRUE(opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE) << opened;
        open_ = true;
    }

    SdkSourceDescriptor CameraDescriptor() {
        SdkSourceDescriptor camera;
        std::memset(&camera, 0, sizeof camera);
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_FIRE;
        camera.location.fire.index = 1;
        return camera;
    }

    // Starts the SDK on the camera and opens it.
    void OpenCamera(simfire::CameraConfig config = {}) {
        Start(std::move(config));
        camera_ = CameraDescriptor();
        ASSERT_EQ(DCOpenSource(&camera_), 0);
    }

    int32_t OpenFolder(const char* path, SdkSourceDescriptor* folder) {
        std::memset(folder, 0, sizeof *folder);
        folder->type = DC_DESCRIPTOR_CAMERA_FOLDER;
        std::strncpy(folder->location.path, path, sizeof folder->location.path - 1);
        return DCOpenCameraFolder(&camera_, folder);
    }

    int32_t PropertyId(const char* key) {
        SdkPropertyRecord record;
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.key, key, sizeof record.key - 1);
        return DCGetPropertyStructByName(&camera_, &record) == 0 ? record.id : 0;
    }

    // Transcript lines that contain `key`, from `key` on.
    std::vector<std::string> Lines(const std::string& key) {
        std::vector<std::string> lines;
        for (const std::string& line : Bus().Transcript()) {
            const size_t at = line.find(key);
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }

    void WithCamera(const std::function<void(simfire::SimFireCamera&)>& use) { Bus().WithCamera(cameraId_, use); }

    uint32_t cameraId_ = 0;
    bool open_ = false;
    SdkSourceDescriptor camera_{};
};

// A camera whose CARD0 holds the folder DCIM\100 with the given files (name, size, time).
struct CardFile {
    std::string name;
    uint32_t size;
    uint32_t time;
};

inline simfire::CameraConfig CameraWithCardFiles(const std::vector<CardFile>& files) {
    simfire::CameraConfig config;
    firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
    tree.Folder("CARD0\\DCIM\\100");
    uint32_t seed = 10;
    for (const CardFile& file : files) {
        tree.File("CARD0\\DCIM\\100\\" + file.name, firegen::PatternBytes(file.size, seed++), file.time);
    }
    config.tree = tree.Build();
    return config;
}

}  // namespace TethrixSdk
