#pragma once
// A card folder for the interface's tests: a fixed list of sub-folders, a scripted image
// count, a copy that records its arguments, asks its listeners about scripted existing files,
// reports progress and ends as scripted, and change reports raised from a second thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/camera_core/support/FakeFolder.h"

namespace uitest {

class FakeFolder final : public coretest::FakeFolder {
public:
    FakeFolder(std::string name, std::string path) : coretest::FakeFolder(std::move(name), std::move(path)) {}

    // A sub-folder added to this one.
    OrxRef<FakeFolder> Add(const std::string& name);

    int32_t GetImageCount() override;
    void GetFirstFolder(OrxRef<TethrixCore::AbstractFolder>& folder) override {
        ++walks;
        coretest::FakeFolder::GetFirstFolder(folder);
    }
    // Records the index; throws `deleteError` when it is not 0.
    void DeleteContents(int32_t index) override;
    int32_t CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                         int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard, std::string baseName,
                         int32_t* nextNumber, int32_t digits, TethrixCore::Camera* camera) override;
    // The change report, from a thread of its own (as a plug-in reports), joined before return.
    void ReportChangeFromAnotherThread();
    size_t ListenerCount() const { return listeners_.Copy().size(); }
    bool HasListener(TethrixCore::FolderEventCB* listener) const { return listeners_.Contains(listener); }

    int32_t imageCount = 0;
    int32_t walks = 0;
    int32_t deleteError = 0;
    // 10307 and the like: GetImageCount throws it (0: none).
    int32_t countError = 0;

    // The copy's script.
    struct Copy {
        std::string destination;
        int32_t standingAnswer = -1;
        int32_t keepOnCard = -1;
        std::string baseName;
        int32_t nextNumber = 0;
        int32_t digits = 0;
    };
    std::vector<Copy> copies;
    // Names asked about, in order, before the images are "copied"; the answers come back.
    std::vector<std::string> existingNames;
    std::vector<int32_t> answers;
    std::vector<std::string> answeredPaths;
    // Progress reports made; a false answer stops the copy with 10803.
    std::vector<int> progressSteps{0, 50, 100};
    int32_t copyError = 0;
    // The picture the copy error names (its subject), when not empty.
    std::string copyErrorPicture;
    int32_t copiedImages = 0;
    // Files the copy reports as copied (each to its listeners' OnCopyDone) before it ends.
    std::vector<std::string> copiedNames;
    // The camera names of the pictures the copy saves: what Delete From Card deletes.
    std::vector<std::string> savedNames;
    // The names Delete From Card deleted, in order (each throws `deleteError` when not 0).
    std::vector<std::string> deletedNames;
    // Runs inside the copy, after the questions.
    std::function<void()> duringCopy;

protected:
    std::vector<std::string> CopiedNames() const override { return saved_; }
    void ForgetCopiedNames() override { saved_.clear(); }
    void DeleteCopiedFile(const std::string& cameraName) override;

private:
    std::vector<std::string> saved_;
};

}  // namespace uitest
