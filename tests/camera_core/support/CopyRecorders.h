#pragma once
// The copy engine's listener, writing down every call as a line of text like the camera and
// folder recorders.
#include <cstdint>
#include <functional>
#include <string>

#include "camera_core/CopyEngineEventCB.h"
#include "tests/camera_core/support/Recorders.h"

namespace coretest {

class CopyEngineRecorder : public TethrixCore::CopyEngineEventCB {
public:
    explicit CopyEngineRecorder(CallLog& log) : log_(log) {}

    void OnDriveFull(const std::string&) override { Note("OnDriveFull"); }
    void OnDeleteFailed(const std::string&) override { Note("OnDeleteFailed"); }
    void OnCopyError(OrxErrp& error) override { Note("OnCopyError " + std::to_string(error->GetCode())); }
    void OnNumberChanged(int32_t& startNumber) override {
        Note("OnNumberChanged " + std::to_string(startNumber));
        if (renumber >= 0) startNumber = renumber;
    }
    void OnCopyDone(const PictavelCore::FilePathSpec& destination) override {
        Note("OnCopyDone " + destination.GetName());
    }
    void OnStopped() override { Note("OnStopped"); }

    // A number OnNumberChanged writes back (-1: none).
    int32_t renumber = -1;
    // Runs inside every call, after it was written down.
    std::function<void()> inside;

private:
    void Note(const std::string& line) {
        log_.Add(line);
        if (inside) inside();
    }

    CallLog& log_;
};

}  // namespace coretest
