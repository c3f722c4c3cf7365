#pragma once
// A simulated SCSI bus on a clock that moves while the SDK waits, with a camera whose card
// is built by the FAT card builder, and the helpers the SCSI suites share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PatternFile.h"
#include "WavWriter.h"
#include "platform/Aspi.h"
#include "platform/testing/WaitDrivenClock.h"
#include "sim/fatgen/FatCardChecker.h"
#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/ScsiDiskSim.h"
#include "sim/scsi/SimScsiBus.h"

class ScsiSimFixture : public ::testing::Test {
protected:
    ScsiSimFixture() : scopedClock_(clock_) {}

    ~ScsiSimFixture() override {
        // Nothing may stay with the layer once a test is over.
        EXPECT_EQ(Platform::aspi::Counters().pending, 0u);
    }

    simscsi::SimScsiBus& Bus() { return bus_.Bus(); }

    // Adapter 0 with a camera at `target`; the camera's card is left empty (unformatted).
    std::shared_ptr<simscsi::ScsiCameraSim> AddCamera(simscsi::ScsiTargetConfig config = {}, uint8_t target = 2,
                                                      const std::string& adapter = "BT958 SIM") {
        if (Bus().Adapters().empty()) Bus().AddAdapter(adapter);
        auto camera = std::make_shared<simscsi::ScsiCameraSim>(std::move(config));
        Bus().Attach(0, target, camera);
        return camera;
    }

    static fatgen::FatFileSpec File(const std::string& name, uint32_t size, uint32_t number, uint16_t time,
                                    uint16_t date = 0x2A61) {
        fatgen::FatFileSpec file;
        file.name = name;
        file.content = hostfix::PatternFile::Bytes(size, number);
        file.time = time;
        file.date = date;
        return file;
    }

    static fatgen::FatFileSpec Sound(const std::string& name, uint32_t samples, uint16_t time) {
        fatgen::FatFileSpec file;
        file.name = name;
        file.content = hostfix::WavWriter::Build(samples, 8000, uint16_t(time));
        file.time = time;
        return file;
    }

    // DOS time of 10:mm:ss.
    static uint16_t At(int minute, int second = 0) { return uint16_t((10 << 11) | (minute << 5) | (second / 2)); }

    uint64_t Now() { return clock_.NowMs(); }

    Platform::WaitDrivenClock clock_;
    Platform::ScopedClock scopedClock_;
    simscsi::ScopedSimScsiBus bus_;
};
