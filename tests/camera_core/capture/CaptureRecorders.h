#pragma once
// Listeners of captures and capture sessions that write down every call as a line of text
// ("OnProgress IMG.DCR 40", "OnNewCapture IMG.DCR") into a shared log, answer as scripted and
// can run test code inside a call.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "camera_core/FolderEventCB.h"
#include "imaging/RenderBuffer.h"
#include "tests/camera_core/support/Recorders.h"

namespace capturetest {

using coretest::CallLog;

class CaptureRecorder : public TethrixCore::CaptureEventCB {
public:
    CaptureRecorder(std::string tag, CallLog& log) : tag_(std::move(tag)), log_(log) {}

    void OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output, int32_t channels,
                        PictavelCore::RenderBuffer*& target) override {
        previewRect = output;
        Note("OnPreviewReady " + Name(capture) + " " + std::to_string(channels));
        if (renderTarget == nullptr) return;
        if (sizeBuffer) SizeBuffer(output, channels);
        target = renderTarget;
    }
    void OnCaptureError(OrxRef<TethrixCore::Capture> capture, OrxErrp& error) override {
        errors.push_back(error->GetCode());
        errorPaths.push_back(capture->GetPreviewCameraPath());
        Note("OnCaptureError " + Name(capture) + " " + std::to_string(error->GetCode()));
    }
    void OnPreviewRendered(OrxRef<TethrixCore::Capture> capture) override {
        Note("OnPreviewRendered " + Name(capture));
    }
    bool OnProgress(OrxRef<TethrixCore::Capture> capture, int32_t percent) override {
        progress.push_back(percent);
        progressTimes.push_back(clock ? clock() : 0);
        if (logProgress) Note("OnProgress " + Name(capture) + " " + std::to_string(percent));
        return true;
    }
    bool GetDestination(OrxRef<TethrixCore::Capture> capture, const std::string& fileName,
                        PictavelCore::FilePathSpec& destination) override {
        Note("GetDestination " + Name(capture) + " " + fileName);
        if (!folder) return false;
        const std::string given = nameFor ? nameFor(fileName) : name ? *name : fileName;
        destination = PictavelCore::FilePathSpec(*folder + "/" + given);
        return true;
    }
    void OnImageSaved(OrxRef<TethrixCore::Capture> capture) override { Note("OnImageSaved " + Name(capture)); }
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& answer) override {
        Note("OnFileExists " + destination.GetName());
        if (answers.empty()) return;
        answer = answers.front();
        answers.pop_front();
        if (answer == TethrixCore::kSaveAs) destination = PictavelCore::FilePathSpec(saveAs);
    }
    void OnCompanionFile(OrxRef<TethrixCore::Capture> capture) override { Note("OnCompanionFile " + Name(capture)); }

    // Scripts.
    PictavelCore::RenderBuffer* renderTarget = nullptr;
    // Shapes the buffer to the output rectangle as the preview page does: 8-bit samples,
    // rows without padding, every byte 0 before the render.
    bool sizeBuffer = false;
    // The folder every destination goes to; none: no destination.
    std::optional<std::string> folder;
    // The name every destination gets in place of the capture's own.
    std::optional<std::string> name;
    // Or the name each destination gets, from the capture's own, as a session that renames.
    std::function<std::string(const std::string& fileName)> nameFor;
    std::deque<int32_t> answers;
    std::string saveAs;
    bool logProgress = false;
    std::function<uint64_t()> clock;
    std::function<void(const std::string& line)> inside;

    // What it heard.
    PictavelCore::PTRect previewRect;
    std::vector<int32_t> progress;
    std::vector<uint64_t> progressTimes;
    std::vector<int32_t> errors;
    // The camera path of the picture of each error.
    std::vector<std::string> errorPaths;

private:
    static std::string Name(const OrxRef<TethrixCore::Capture>& capture) { return capture->GetFileName(); }
    void SizeBuffer(const PictavelCore::PTRect& output, int32_t channels) {
        const auto stride = static_cast<int32_t>(output.Width()) * channels;
        renderTarget->SetPixelType(channels == 1 ? PictavelCore::PixelArray::kGray : PictavelCore::PixelArray::kRGB);
        renderTarget->SetBytesPerSample(1);
        renderTarget->SetRect(output);
        renderTarget->SetRowStride(stride);
        renderTarget->Free();
        const auto size = static_cast<uint32_t>(int64_t{stride} * output.Height());
        renderTarget->Create(size);
        std::memset(renderTarget->GetData(), 0, size);
    }
    void Note(const std::string& line) {
        log_.Add(tag_.empty() ? line : tag_ + ": " + line);
        if (inside) inside(line);
    }

    std::string tag_;
    CallLog& log_;
};

class SessionRecorder : public TethrixCore::CaptureMgrEventCB {
public:
    SessionRecorder(std::string tag, CallLog& log) : tag_(std::move(tag)), log_(log) {}

    void OnNewCapture(const OrxRef<TethrixCore::Capture>& capture) override {
        captures.push_back(capture);
        Note("OnNewCapture " + capture->GetFileName());
        if (onCapture) onCapture(capture);
    }
    void OnNewFileCapture(const OrxRef<TethrixCore::Capture>& capture) override {
        captures.push_back(capture);
        Note("OnNewFileCapture " + capture->GetFileName());
        if (onCapture) onCapture(capture);
    }
    void OnCaptureError(const std::string& path, OrxErrp error) override {
        errors.push_back(error->GetCode());
        errorPaths.push_back(path);
        Note("OnCaptureError " + path + " " + std::to_string(error->GetCode()));
    }
    void OnSaveModeTakenUp(TethrixCore::SaveMode mode) override { Note("OnSaveModeTakenUp " + std::to_string(mode)); }
    void OnPictureOnCard(const std::string& path) override { Note("OnPictureOnCard " + path); }
    // A capture's way to the computer, as the session reports it for each capture it holds;
    // written down only with `logSaves`.
    bool GetCaptureDestination(const OrxRef<TethrixCore::Capture>& capture, const std::string& fileName,
                               PictavelCore::FilePathSpec& destination) override {
        if (logSaves) Note("GetCaptureDestination " + capture->GetFileName());
        if (!folder) return false;
        destination = PictavelCore::FilePathSpec(*folder + "/" + fileName);
        return true;
    }
    void OnCaptureSaved(const OrxRef<TethrixCore::Capture>& capture) override {
        if (logSaves) Note("OnCaptureSaved " + capture->GetFileName());
    }
    void OnCaptureFailed(const OrxRef<TethrixCore::Capture>& capture, OrxErrp error) override {
        if (logSaves) Note("OnCaptureFailed " + capture->GetFileName() + " " + std::to_string(error->GetCode()));
    }

    // Runs for every new capture, as the preview page registers there.
    std::function<void(const OrxRef<TethrixCore::Capture>&)> onCapture;
    // The folder every destination the session asks for goes to; none: no destination.
    std::optional<std::string> folder;
    bool logSaves = false;
    std::vector<OrxRef<TethrixCore::Capture>> captures;
    std::vector<int32_t> errors;
    std::vector<std::string> errorPaths;

private:
    void Note(const std::string& line) { log_.Add(tag_.empty() ? line : tag_ + ": " + line); }

    std::string tag_;
    CallLog& log_;
};

}  // namespace capturetest
