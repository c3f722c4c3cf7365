#pragma once
// Listeners that write down every call as a line of text ("OnShutter Cam",
// "OnFolderChanged Cam \MEMORY") and can run test code inside a call.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "camera_core/CameraEventCB.h"
#include "camera_core/FolderEventCB.h"
#include "imaging/ProgressCB.h"

namespace coretest {

// Shared by several recorders, so that the order across listeners shows.
class CallLog {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class CameraRecorder : public TethrixCore::CameraEventCB {
public:
    CameraRecorder(std::string tag, CallLog& log) : tag_(std::move(tag)), log_(log) {}
    virtual ~CameraRecorder() = default;

    void OnFolderChanged(const std::string& camera, const std::string& path) override {
        Note("OnFolderChanged " + camera + " " + path);
    }
    void OnCameraEvent1(const std::string& camera) override { Note("OnCameraEvent1 " + camera); }
    void OnCameraChanged(const std::string& camera) override { Note("OnCameraChanged " + camera); }
    void OnCameraEvent3(const std::string& camera) override { Note("OnCameraEvent3 " + camera); }
    void OnShutter(const std::string& camera) override { Note("OnShutter " + camera); }
    void OnCameraAdded(const std::string& camera) override { Note("OnCameraAdded " + camera); }
    void OnCameraRemoved(const std::string& camera) override { Note("OnCameraRemoved " + camera); }
    void OnCameraRemoving(const std::string& camera) override { Note("OnCameraRemoving " + camera); }
    void OnNewImage(const std::string& camera, const std::string& path) override {
        Note("OnNewImage " + camera + " " + path);
    }
    void OnImageRemoved(const std::string& camera, const std::string& path) override {
        Note("OnImageRemoved " + camera + " " + path);
    }

    // Runs inside every call, after it was written down.
    std::function<void()> inside;

private:
    void Note(const std::string& line) {
        log_.Add(tag_.empty() ? line : tag_ + ": " + line);
        if (inside) inside();
    }

    std::string tag_;
    CallLog& log_;
};

class FolderRecorder : public TethrixCore::FolderEventCB {
public:
    FolderRecorder(std::string tag, CallLog& log) : tag_(std::move(tag)), log_(log) {}

    void OnFolderChanged(std::string path) override { Note("OnFolderChanged " + path); }
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) override {
        Note("OnFileExists " + destination.GetPath());
        int32_t given = answer;
        if (!answers.empty()) {
            given = answers.front();
            answers.erase(answers.begin());
        }
        if (given == kLeaveChoice) return;
        choice = given;
        if (given == TethrixCore::kSaveAs) destination = PictavelCore::FilePathSpec(saveAs);
    }
    void OnCopyDone(const PictavelCore::FilePathSpec& destination) override {
        Note("OnCopyDone " + destination.GetPath());
    }

    // The answer to every question; `answers` go first, one per question.
    static constexpr int32_t kLeaveChoice = -1;
    int32_t answer = TethrixCore::kReplaceFile;
    std::vector<int32_t> answers;
    // The new destination of answer 4.
    std::string saveAs;
    std::function<void()> inside;

private:
    void Note(const std::string& line) {
        log_.Add(tag_.empty() ? line : tag_ + ": " + line);
        if (inside) inside();
    }

    std::string tag_;
    CallLog& log_;
};

// A progress listener that keeps every percentage; it answers false at the `stopAt`-th call
// (counting from 1; 0 never).
class ProgressRecorder : public PictavelCore::ProgressCB {
public:
    bool Progress(int percent) override {
        reports.push_back(percent);
        if (inside) inside();
        return stopAt == 0 || static_cast<int>(reports.size()) != stopAt;
    }

    std::vector<int> reports;
    int stopAt = 0;
    std::function<void()> inside;
};

}  // namespace coretest
