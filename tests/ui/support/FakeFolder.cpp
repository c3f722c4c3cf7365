#include "tests/ui/support/FakeFolder.h"

#include <thread>

#include "foundation/OrxErrp.h"

namespace uitest {

OrxRef<FakeFolder> FakeFolder::Add(const std::string& name) {
    OrxRef<FakeFolder> child(new FakeFolder(name, GetPath() == "\\" ? "\\" + name : GetPath() + "\\" + name));
    children.push_back(child.Get());
    return child;
}

int32_t FakeFolder::GetImageCount() {
    if (countError != 0) ThrowOrxError("FakeFolder::GetImageCount", countError);
    return imageCount;
}

int32_t FakeFolder::CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                 int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard,
                                 std::string baseName, int32_t* nextNumber, int32_t digits, TethrixCore::Camera*) {
    copies.push_back({destination.GetPath(), *standingAnswer, keepOnCard, baseName, *nextNumber, digits});
    *copiedCount = 0;
    for (const std::string& name : existingNames) {
        PictavelCore::FilePathSpec path(destination.GetPath() + "/" + name);
        int32_t answer = TethrixCore::kNotAsked;
        AskFileExists(path, &answer);
        answers.push_back(answer);
        answeredPaths.push_back(path.GetPath());
    }
    if (duringCopy) duringCopy();
    for (const int step : progressSteps) {
        if (progress != nullptr && !progress->Progress(step)) return 10803;
    }
    for (const std::string& name : copiedNames) {
        NotifyCopyDone(PictavelCore::FilePathSpec(destination.GetPath() + "/" + name));
    }
    // As every folder does: the count and the number are past the copied images, whatever
    // fails after them.
    *copiedCount = copiedImages;
    saved_ = savedNames;
    if (!baseName.empty()) *nextNumber += copiedImages;
    if (copyError != 0) {
        OrxErrp error(new OrxError("FakeFolder::CopyContents", copyError, __FILE__, __LINE__));
        error->SetSubject(copyErrorPicture);
        throw error;
    }
    return 0;
}

void FakeFolder::DeleteContents(int32_t index) {
    deleted.push_back(index);
    if (deleteError != 0) ThrowOrxError("FakeFolder::DeleteContents", deleteError);
}

void FakeFolder::DeleteCopiedFile(const std::string& cameraName) {
    deletedNames.push_back(cameraName);
    if (deleteError != 0) ThrowOrxError("FakeFolder::DeleteCopiedFile", deleteError);
}

void FakeFolder::ReportChangeFromAnotherThread() {
    std::thread reporter([this] { NotifyFolderChanged(); });
    reporter.join();
}

}  // namespace uitest
