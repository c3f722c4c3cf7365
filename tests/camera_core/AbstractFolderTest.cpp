// The folder base: a camera's folder report reaches exactly the folder of that path, and the
// folder's own events reach every listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FilePathSpec.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using coretest::CallLog;
using coretest::FakeFolder;
using coretest::FolderRecorder;

TEST(AbstractFolder, OnlyAByteForByteMatchOfItsPathReachesTheFoldersListeners) {
    struct Row {
        std::string reported;
        bool reaches;
    };
    const Row rows[] = {
        {"\\DCIM\\100ABC", true},
        {"\\DCIM\\100ABC\\", false},
        {"\\DCIM\\100abc", false},
        {"\\DCIM\\100AB", false},
        {"\\DCIM", false},
        {"", false},
        {std::string("\\DCIM\\100ABC\0X", 14), false},
    };
    for (const Row& row : rows) {
        CallLog log;
        FolderRecorder listener("", log);
        OrxRef<FakeFolder> folder(new FakeFolder("100ABC", "\\DCIM\\100ABC"));
        folder->AddFolderEventCB(&listener);
        folder->OnFolderChanged("Cam", row.reported);
        EXPECT_EQ(log.Lines().size(), row.reaches ? 1u : 0u) << row.reported;
        if (row.reaches) {
            EXPECT_EQ(log.Lines()[0], "OnFolderChanged \\DCIM\\100ABC");
        }
    }
}

TEST(AbstractFolder, CopyEventsAndTheFileExistsQuestionReachEveryListener) {
    CallLog log;
    FolderRecorder first("first", log), second("second", log);
    OrxRef<FakeFolder> folder(new FakeFolder("MEMORY", "\\MEMORY"));
    folder->AddFolderEventCB(&first);
    folder->AddFolderEventCB(&second);
    folder->AddFolderEventCB(&first);
    second.answer = TethrixCore::kSkipFile;
    PictavelCore::FilePathSpec destination("/tmp/shots/A.DCR");
    int32_t choice = TethrixCore::kNotAsked;
    folder->AskFileExists(destination, &choice);
    EXPECT_EQ(choice, TethrixCore::kSkipFile) << "the last listener's answer stands";
    folder->NotifyCopyDone(destination);
    folder->RemoveFolderEventCB(&first);
    folder->NotifyFolderChanged();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"first: OnFileExists /tmp/shots/A.DCR", "second: OnFileExists /tmp/shots/A.DCR",
                                        "first: OnCopyDone /tmp/shots/A.DCR", "second: OnCopyDone /tmp/shots/A.DCR",
                                        "second: OnFolderChanged \\MEMORY"}));

    int32_t standing = 0, count = 7, number = 3;
    EXPECT_EQ(folder->CopyContents(destination, nullptr, &standing, &count, 1, "", &number, 4, nullptr), 0)
        << "the base copies nothing";
    EXPECT_EQ(count, 7);
    EXPECT_EQ(number, 3);
}

}  // namespace
