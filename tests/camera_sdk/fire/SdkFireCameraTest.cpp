// The IEEE-1394 camera source through the exported functions: identification, properties
// from the camera's property file, polls and events, commands, the format, the camera's
// folders and the firmware and imager transfers, with the device's faults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <tethrix_fire.h>
#include "FireSourceFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "platform/Devices.h"
#include "sim/firegen/CameraPropertyFileWriter.h"

using namespace TethrixSdk;

namespace {

namespace fs = std::filesystem;
using simfire::CameraConfig;
using simfire::FaultAction;
using simfire::FaultRule;

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

firegen::PropertySpec Number(const std::string& key, uint32_t id, uint32_t value, uint32_t kind = 4) {
    firegen::PropertySpec p;
    p.key = key;
    p.label = key;
    p.id = id;
    p.kind = kind;
    p.value = kind == 1 ? std::vector<uint8_t>{uint8_t(value)} : firegen::BigEndianValue(value);
    return p;
}

struct Recorded {
    std::vector<int32_t> states;
    std::vector<int32_t> percents;
    int stopAt = -1;  // answer 0 at this report (0-based)
};

int32_t Record(int32_t state, int32_t percent, int32_t, void* user) {
    auto* r = static_cast<Recorded*>(user);
    r->states.push_back(state);
    r->percents.push_back(percent);
    return int(r->states.size()) - 1 == r->stopAt ? 0 : 1;
}

class SdkFireCameraTest : public FireSourceFixture {
protected:
    fs::path Scratch() {
        const fs::path path = fs::temp_directory_path() / ("tethrix-fire-camera-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        scratch_ = path;
        return path;
    }
    ~SdkFireCameraTest() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }
    fs::path scratch_;
};

// A process killed while it made the cameras' shared mutex leaves an empty object of that name:
// the next process sets it up again and finds its cameras, instead of failing every open.
TEST_F(SdkFireCameraTest, AnEmptyMutexObjectLeftByAKilledProcessShutsNoCameraOut) {
    const int fd =
        shm_open(Platform::NamedMutex::ObjectName(CindraCamera::kMutexName).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    Start();
    SdkSourceDescriptor probe = CameraDescriptor();
    ASSERT_EQ(DCFindFirstCamera(&probe), 0);
    EXPECT_EQ(probe.location.fire.count, 1);
    camera_ = CameraDescriptor();
    EXPECT_EQ(DCOpenSource(&camera_), 0);
}

TEST_F(SdkFireCameraTest, OpenFillsTheDescriptorFromInquiryAndRootRecord) {
    Start();
    SdkSourceDescriptor probe = CameraDescriptor();
    ASSERT_EQ(DCFindFirstCamera(&probe), 0);
    EXPECT_EQ(probe.location.fire.count, 1);
    EXPECT_EQ(DCFindNextCamera(&probe), 0x5E0F);
    camera_ = CameraDescriptor();
    ASSERT_EQ(DCOpenSource(&camera_), 0);
    const auto* bytes = reinterpret_cast<const char*>(&camera_);
    EXPECT_EQ(std::string(bytes + 12), "TLXB2C");
    EXPECT_EQ(std::string(bytes + 112), "3.02");
    EXPECT_EQ(std::string(bytes + 62), "TLX00042");
    EXPECT_EQ(camera_.family, 1);
    EXPECT_EQ(camera_.modelId, 14);
    SdkCameraStatus status;
    ASSERT_EQ(DCGetStatus(&camera_, &status), 0);
    EXPECT_EQ(status.thumbnailWidth, 0xFFFF);
    EXPECT_EQ(status.readyLevel, 0xFFFF);
    EXPECT_EQ(status.zero6, 0);
    EXPECT_EQ(status.imageWidth, 0xFFFFFFFFu);
    EXPECT_EQ(status.poll.words[7], 1) << "CARD0 is in";
}

TEST_F(SdkFireCameraTest, PropertiesAreCheckedByKindAndConvertedToHostOrder) {
    CameraConfig config;
    config.properties.push_back(Number("kindZero", 40, 1, 0));
    config.properties.push_back(Number("kindEight", 41, 1, 8));
    OpenCamera(config);
    const int32_t clock = PropertyId("clockSec");
    const int32_t save = PropertyId("saveEnable");
    ASSERT_NE(clock, 0);
    const uint32_t value = 0x01020304;
    ASSERT_EQ(DCSetProperty(&camera_, clock, 4, &value), 0);
    WithCamera([](simfire::SimFireCamera& c) { EXPECT_EQ(c.Properties().Number("clockSec"), 0x01020304u); });
    uint32_t read = 0;
    ASSERT_EQ(DCGetProperty(&camera_, clock, 4, &read), 0);
    EXPECT_EQ(read, value);
    uint8_t byte = 0;
    struct Row {
        int32_t id;
        uint32_t size;
        void* out;
        int32_t status;
    } rows[] = {
        {clock, 1, &byte, 0x5E21},  // kind 2 needs 4 bytes
        {save, 4, &read, 0x5E21},   // kind 1 needs 1
        {40, 4, &read, 0x5E20},     // kind 0
        {41, 4, &read, 0x5E20},     // kind 8
        {999, 4, &read, 0x5E20},    // no such id
        {clock, 4, nullptr, 0x5E14},
    };
    for (const Row& row : rows) EXPECT_EQ(DCGetProperty(&camera_, row.id, row.size, row.out), row.status) << row.id;
    SdkPropertyRecord record;
    std::memset(&record, 0x55, sizeof record);
    std::strcpy(record.key, "noSuchKey");
    EXPECT_EQ(DCGetPropertyStructByName(&camera_, &record), 0x5E22);
    EXPECT_EQ(record.id, 0) << "zeroed";
    int count = 0;
    for (int32_t status = DCFindFirstProperty(&camera_, &record); status == 0;
         status = DCFindNextProperty(&camera_, &record)) {
        ++count;
    }
    EXPECT_EQ(count, int(config.properties.size()));
    EXPECT_EQ(DCFindNextProperty(&camera_, &record), 0x5F0C);
    uint32_t size = 0;
    void* first = nullptr;
    ASSERT_EQ(DCGetPropertyList(&camera_, &size, &first), 0);
    const auto* records = static_cast<const SdkPropertyRecord*>(first);
    size_t at = 0;
    while (at + 1 < config.properties.size() && std::strcmp(records[at].key, "storageCard") != 0) ++at;
    const SdkPropertyRecord* card = &records[at];  // "storageCard": a tip and two items
    ASSERT_STREQ(card->key, "storageCard");
    ASSERT_NE(card->tipOffset, 0);
    uint32_t entry[2];
    std::memcpy(entry, static_cast<const uint8_t*>(first) + card->tipOffset, sizeof entry);
    EXPECT_EQ(entry[0], 0u) << "the tip entry, in host order";
    const char* tip = static_cast<const char*>(first) + entry[1];
    EXPECT_STREQ(tip, "Card that receives new images");
}

// Property files as a faulty camera writes them: bounded, terminated, converted once.
TEST_F(SdkFireCameraTest, CorruptPropertyFilesAreReadWithinTheirBounds) {
    using firegen::PropertyFileFault;
    const size_t typical = firegen::TypicalProperties().size();
    struct Row {
        PropertyFileFault fault;
        int32_t status;
        size_t records;
    } rows[] = {
        {PropertyFileFault::kExtraOffsetPastEnd, 0, typical},
        {PropertyFileFault::kSharedTipEntry, 0, typical},
        {PropertyFileFault::kUnterminatedText, 0, typical},
        {PropertyFileFault::kTrailingPartialRecord, 0, typical},
        {PropertyFileFault::kEmpty, 0x5F0C, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.fault));
        CameraConfig config;
        config.writePropertyFile = false;
        config.properties.push_back(Number("second tip", 30, 1));
        config.properties.back().tip = "Another tip";
        firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
        tree.File("PROPERTY\\PROPERTY.DAT", firegen::CameraPropertyFileWriter::Write(config.properties, row.fault));
        config.tree = tree.Build();
        OpenCamera(config);
        uint32_t size = 0;
        void* first = nullptr;
        EXPECT_EQ(DCGetPropertyList(&camera_, &size, &first), row.status);
        size_t count = 0;
        SdkPropertyRecord record;
        for (int32_t status = DCFindFirstProperty(&camera_, &record); status == 0;
             status = DCFindNextProperty(&camera_, &record)) {
            EXPECT_LT(strnlen(record.key, sizeof record.key), sizeof record.key);
            EXPECT_LT(strnlen(record.label, sizeof record.label), sizeof record.label);
            ++count;
        }
        EXPECT_EQ(count, row.records + (row.records ? 1 : 0));
        if (row.fault == PropertyFileFault::kSharedTipEntry) {
            // Both records point at one entry: it reads in host order, converted only once.
            const auto* records = static_cast<const SdkPropertyRecord*>(first);
            uint32_t entry[2];
            std::memcpy(entry, static_cast<const uint8_t*>(first) + records[typical].tipOffset, sizeof entry);
            EXPECT_EQ(entry[0], 0u);
            EXPECT_LT(entry[1], size);
        }
        Stop();
    }
}

TEST_F(SdkFireCameraTest, PollsReportStorageAndEventsAndStayQuietWithoutThem) {
    OpenCamera();
    SdkPollRecord poll;
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    EXPECT_EQ(poll.words[0], -1);
    EXPECT_EQ(poll.words[1], 250);
    EXPECT_EQ(poll.words[6], 0);
    EXPECT_EQ(poll.words[9], 0);
    Bus().ClearTranscript();
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    EXPECT_TRUE(Lines("ORB E4").empty()) << "a quiet poll reads no property";
    EXPECT_EQ(poll.words[1], 250) << "kept";

    Bus().Event(cameraId_, 1);
    Bus().Event(cameraId_, 2);
    ASSERT_TRUE(Eventually([&] { return DCPollImages(&camera_, &poll) == 0 && poll.words[8] == 1; }));
    EXPECT_EQ(poll.words[7], 0) << "the card went out last";
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    EXPECT_EQ(poll.words[8], 0);

    ASSERT_EQ(DCCaptureImage(&camera_), 0);
    ASSERT_TRUE(Eventually([&] { return DCPollImages(&camera_, &poll) == 0 && poll.words[6] == 1; }));
    EXPECT_EQ(poll.words[1], 249) << "one picture less fits";
    WithCamera([](simfire::SimFireCamera& c) { c.Properties().SetNumber("storageFull", 1); });
    Bus().Event(cameraId_, 4);
    ASSERT_TRUE(Eventually([&] { return DCPollImages(&camera_, &poll) == 0 && poll.words[6] == 1; }));
    EXPECT_EQ(poll.words[9], 1) << "the camera reports its storage full";
}

// A change of the camera's contents handled while the client did something else (here a
// property read) is in the next poll, also when that poll hands over another of the camera's
// events itself; and the storage is read again for it.
TEST_F(SdkFireCameraTest, AChangeHandledBeforeAPollIsReportedByItWhateverThePollHandles) {
    Start();
    std::vector<int32_t> events;
    camera_ = CameraDescriptor();
    camera_.eventCallback = [](int32_t event, void* user) {
        static_cast<std::vector<int32_t>*>(user)->push_back(event);
        return 0;
    };
    camera_.eventUser = &events;
    ASSERT_EQ(DCOpenSource(&camera_), 0);
    SdkPollRecord poll;
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    const int32_t full = PropertyId("storageFull");
    ASSERT_NE(full, 0);
    uint8_t value = 0;

    WithCamera([](simfire::SimFireCamera& c) { c.Properties().SetNumber("storageFull", 1); });
    Bus().Event(cameraId_, 4);
    ASSERT_TRUE(Eventually([&] {
        return DCGetProperty(&camera_, full, 1, &value) == 0 &&
               std::find(events.begin(), events.end(), 4) != events.end();
    })) << "the property read hands the change over";
    // The card event reaches the SDK's queue meanwhile, for the poll to hand over (were it
    // later, the poll would have to report the change all the same).
    Bus().Event(cameraId_, 1);
    ASSERT_TRUE(Eventually([] {
        const CindraCamera* camera = ProTethrix::GetFirstCamera();
        return camera != nullptr && camera->Connection() != nullptr && camera->Connection()->PendingStatuses() > 0;
    })) << "the status thread took the card event";
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    EXPECT_EQ(poll.words[6], 1) << "the change handled before the poll";
    EXPECT_EQ(poll.words[9], 1) << "the storage read again for it";
    ASSERT_EQ(DCPollImages(&camera_, &poll), 0);
    EXPECT_EQ(poll.words[6], 0) << "reported once";
}

// Without "storageImagesRemaining" the free bytes divide by the model's typical image size.
TEST_F(SdkFireCameraTest, ImagesThatStillFitFollowTheModel) {
    struct Row {
        const char* model;
        uint32_t freeBytes;
        int32_t images;
        int32_t status;
    } rows[] = {
        {"TLXA1C", 10000000, 3, 0},       // id 13: 1751360 bytes each, 5 - 2
        {"TLXB2C", 6437730, 0, 0},        // id 14: one fits, less the two kept back
        {"TLXC1X", 10000000, 0, 0x4211},  // id 21: no typical size
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        CameraConfig config;
        config.model = row.model;
        std::erase_if(config.properties, [](const auto& p) { return p.key == "storageImagesRemaining"; });
        for (auto& p : config.properties)
            if (p.key == "storageRemaining") p.value = firegen::BigEndianValue(row.freeBytes);
        OpenCamera(config);
        SdkPollRecord poll;
        EXPECT_EQ(DCPollImages(&camera_, &poll), row.status);
        EXPECT_EQ(poll.words[1], row.images);
        Stop();
    }
}

TEST_F(SdkFireCameraTest, CommandsGoAsTheirSubCommands) {
    OpenCamera();
    Bus().ClearTranscript();
    EXPECT_EQ(DCTestCamera(&camera_), 0);
    EXPECT_EQ(DCDeleteImage(&camera_, 3, nullptr), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCDeleteImage(&camera_, -1, "A.TIF"), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCDeleteImage(&camera_, -1, nullptr), 0);
    EXPECT_EQ(Lines("ORB E6"), (std::vector<std::string>{"ORB E6 id 11 offset 0 length 4 size 4 out",
                                                         "ORB E6 id 13 offset 0 length 4 size 4 out"}));
}

TEST_F(SdkFireCameraTest, FormatReportsProgressToTheEndAndEmptiesTheCards) {
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, 1000000000}}));
    Recorded recorded;
    const DCProgressRecord progress = {&Record, &recorded};
    ASSERT_EQ(DCFormatCameraDiskWithProgressCB(&camera_, &progress), 0);
    ASSERT_GE(recorded.states.size(), 3u);
    EXPECT_EQ(recorded.states.front(), 0);
    EXPECT_EQ(recorded.states.back(), 2);
    EXPECT_EQ(recorded.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(recorded.percents.begin(), recorded.percents.end()));
    WithCamera([](simfire::SimFireCamera& c) { EXPECT_EQ(c.Fs().FileCount("TLX00042\\CARD0"), 0u); });
}

TEST_F(SdkFireCameraTest, FormatRefusalsAndAStuckFormat) {
    {
        CameraConfig config;
        config.formatStaysBusy = true;
        OpenCamera(config);
        const uint64_t start = Now();
        EXPECT_EQ(DCFormatCameraDisk(&camera_), 258);
        EXPECT_GE(Now() - start, 600000u);
        EXPECT_LT(Now() - start, 602000u);
        Stop();
    }
    {
        CameraConfig config;
        for (auto& p : config.properties)
            if (p.key == "storageCardsPresent") p.value = firegen::BigEndianValue(2);
        OpenCamera(config);
        EXPECT_EQ(DCFormatCameraDisk(&camera_), 0x5E24);
        Stop();
    }
    {
        CameraConfig config;
        std::erase_if(config.properties, [](const auto& p) { return p.key == "asyncCommandError"; });
        OpenCamera(config);
        EXPECT_EQ(DCFormatCameraDisk(&camera_), 0x5E1F);
        SdkSourceDescriptor folder;
        ASSERT_EQ(OpenFolder("\\CARD0", &folder), 0);
        EXPECT_EQ(DCFormatCameraDisk(&camera_), 0x5E10) << "a folder of the camera is open";
    }
}

TEST_F(SdkFireCameraTest, FoldersOfTheCameraAndTheirModification) {
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, 1000000000}}));
    uint32_t size = 0;
    void* list = nullptr;
    ASSERT_EQ(DCGetFolderList(&camera_, "\\CARD0", &size, &list), 0);
    ASSERT_EQ(size, 32u);
    EXPECT_STREQ(static_cast<const char*>(list), "DCIM");
    ASSERT_EQ(DCGetFolderList(&camera_, "\\CARD0\\DCIM", &size, &list), 0);
    EXPECT_EQ(size, 0u) << "two levels below the root are not listed here";
    EXPECT_EQ(list, nullptr);
    SdkFolderRecord record;
    ASSERT_EQ(DCFindFirstFolder(&camera_, "\\", &record), 0);
    EXPECT_STREQ(record.name, "MEMORY");
    ASSERT_EQ(DCFindNextFolder(&camera_, &record), 0);
    EXPECT_STREQ(record.name, "CARD0");
    EXPECT_EQ(DCFindNextFolder(&camera_, &record), 0x5F0C);
    // A caller's leading '/' stands for the root, as '\\' does.
    ASSERT_EQ(DCFindFirstFolder(&camera_, "/CARD0", &record), 0);
    EXPECT_STREQ(record.name, "DCIM");
    ASSERT_EQ(DCGetFolderList(&camera_, "/CARD0", &size, &list), 0);
    EXPECT_EQ(size, 32u) << "a leading '/' counts no level of its own";
    EXPECT_EQ(DCFindFirstFolder(&camera_, "\\CARD9", &record), 0x5F08);
    EXPECT_EQ(DCFindFirstFolder(&camera_, "\\MEMORY", &record), 0x5F0C);

    ASSERT_EQ(DCModifyFolder(&camera_, "CARD0\\NEW", nullptr, 0, 0, 0, 0), 0);
    ASSERT_EQ(DCModifyFolder(&camera_, "/CARD0\\NEW", "OLD", 1, 0, 0, 0), 0);
    Bus().ClearTranscript();
    // A path naming a file: deleting it as a folder fails, then it goes as a file.
    ASSERT_EQ(DCModifyFolder(&camera_, "\\CARD0\\DCIM\\100\\A001.TIF", nullptr, 2, 0, 0, 0), 0);
    EXPECT_EQ(Lines("ORB E6").size(), 2u);
    WithCamera([](simfire::SimFireCamera& c) {
        EXPECT_TRUE(c.Fs().Exists("TLX00042\\CARD0\\OLD"));
        EXPECT_FALSE(c.Fs().Exists("TLX00042\\CARD0\\DCIM\\100\\A001.TIF"));
    });
    EXPECT_EQ(DCModifyFolder(&camera_, "\\CARD0", nullptr, 3, 0, 0, 0), 0x4106);
    EXPECT_EQ(DCModifyFolder(&camera_, "\\CARD0", nullptr, 1, 0, 0, 0), 0x5E15);
    const std::string longPath(600, 'A');
    EXPECT_EQ(DCModifyFolder(&camera_, longPath.c_str(), nullptr, 0, 0, 0, 0), 206) << "the text does not fit";
}

// Listings come from the device: sizes, partial records and names are bounded.
TEST_F(SdkFireCameraTest, DeviceListingsAreBounded) {
    struct Row {
        const char* what;
        std::function<void(firegen::CameraFsBuilder&)> shape;
        int32_t status;
        uint32_t records;
    } rows[] = {
        {"a size near 2^32", [](auto& t) { t.SizeOverride("CARD0", 0xFFFFFFE0u); }, 223, 0},
        {"a partial record", [](auto& t) { t.ListingPad("CARD0", 20); }, 0, 1},
        {"a name of 16 bytes", [](auto& t) { t.Folder("CARD0\\SIXTEENCHARSLONG"); }, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CameraConfig config;
        firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
        tree.Folder("CARD0\\DCIM");
        row.shape(tree);
        config.tree = tree.Build();
        OpenCamera(config);
        uint32_t size = 0;
        void* list = nullptr;
        EXPECT_EQ(DCGetFolderList(&camera_, "\\CARD0", &size, &list), row.status);
        EXPECT_EQ(size, row.records * 32);
        if (row.records == 2) {
            SdkFolderRecord record;
            ASSERT_EQ(DCFindFirstFolder(&camera_, "\\CARD0", &record), 0);
            ASSERT_EQ(DCFindNextFolder(&camera_, &record), 0);
            EXPECT_EQ(std::string(record.name, 16), "SIXTEENCHARSLONG");
        }
        Stop();
    }
}

TEST_F(SdkFireCameraTest, AnUploadGoesIn8192ByteWritesThenTheCameraInstallsIt) {
    CameraConfig config;
    config.installMs = 15000;  // longer than the close of the id retries
    OpenCamera(config);
    const fs::path folder = Scratch();
    const std::vector<uint8_t> firmware = firegen::PatternBytes(20000, 77);
    std::ofstream(folder / "NEW.BIN", std::ios::binary).write(reinterpret_cast<const char*>(firmware.data()), 20000);
    Bus().ClearTranscript();
    Recorded recorded;
    const DCProgressRecord progress = {&Record, &recorded};
    ASSERT_EQ(DCLoadFirmware(&camera_, (folder / "NEW.BIN").c_str(), &progress), 0);
    const std::vector<std::string> writes = Lines("ORB E3");
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_NE(writes[0].find("offset 0 length 8192"), std::string::npos);
    EXPECT_NE(writes[1].find("offset 8192 length 8192"), std::string::npos);
    EXPECT_NE(writes[2].find("offset 16384 length 3616"), std::string::npos);
    EXPECT_EQ(Lines("ORB E6"), std::vector<std::string>{"ORB E6 id 9 offset 0 length 4 size 4 out"});
    EXPECT_GE(Lines("ORB 12").size(), 3u) << "inquiries until the camera is back";
    EXPECT_EQ(std::string(camera_.firmware, strnlen(camera_.firmware, 16)), "3.02") << "the caller's copy stays";
    WithCamera([&](simfire::SimFireCamera& c) {
        std::vector<uint8_t> stored;
        c.Fs().Contents("TLX00042\\FIRMWARE\\FW0302.BIN", &stored);
        EXPECT_EQ(stored, firmware);
        EXPECT_EQ(c.Commands().Revision(), "3.03");
    });
    EXPECT_EQ(recorded.states.front(), 0);

    // A smaller file replaces the larger one whole.
    const std::vector<uint8_t> smaller = firegen::PatternBytes(1000, 78);
    std::ofstream(folder / "OLD.BIN", std::ios::binary).write(reinterpret_cast<const char*>(smaller.data()), 1000);
    ASSERT_EQ(DCLoadFirmware(&camera_, (folder / "OLD.BIN").c_str(), nullptr), 0);
    WithCamera([&](simfire::SimFireCamera& c) {
        std::vector<uint8_t> stored;
        c.Fs().Contents("TLX00042\\FIRMWARE\\FW0302.BIN", &stored);
        EXPECT_EQ(stored, smaller);
    });

    // A cancel between the writes sends no install.
    Bus().ClearTranscript();
    Recorded cancelling;
    cancelling.stopAt = 1;
    const DCProgressRecord stop = {&Record, &cancelling};
    EXPECT_EQ(DCLoadFirmware(&camera_, (folder / "NEW.BIN").c_str(), &stop), DC_STATUS_STOPPED_BY_CLIENT);
    EXPECT_TRUE(Lines("ORB E6").empty());
    EXPECT_EQ(DCLoadFirmware(&camera_, "", nullptr), 0x5E12);
    EXPECT_EQ(DCLoadFirmware(&camera_, (folder / "MISSING.BIN").c_str(), nullptr), 2);
}

// The camera takes an upload only whole: a cancel or a failed write leaves its firmware as it
// was, and a back-up afterwards gives that firmware, byte for byte.
TEST_F(SdkFireCameraTest, AnUploadThatDoesNotCompleteLeavesTheCamerasFileWhole) {
    struct Row {
        const char* what;
        int stopAt;
        bool failSecondWrite;
        int32_t status;
    } rows[] = {
        {"a cancel after the first write", 1, false, DC_STATUS_STOPPED_BY_CLIENT},
        {"the second write refused", -1, true, 0x220000},
    };
    const std::vector<uint8_t> original = firegen::PatternBytes(4096, 1);
    const std::vector<uint8_t> upload = firegen::PatternBytes(20000, 77);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenCamera();
        const fs::path folder = Scratch();
        std::ofstream(folder / "NEW.BIN", std::ios::binary)
            .write(reinterpret_cast<const char*>(upload.data()), std::streamsize(upload.size()));
        if (row.failSecondWrite) {
            FaultRule rule = simfire::CameraErrorOn(0xE3, 0x220000);
            rule.occurrence = 2;
            Bus().AddFault(cameraId_, rule);
        }
        Recorded recorded;
        recorded.stopAt = row.stopAt;
        const DCProgressRecord progress = {&Record, &recorded};
        EXPECT_EQ(DCLoadFirmware(&camera_, (folder / "NEW.BIN").c_str(), &progress), row.status);
        WithCamera([&](simfire::SimFireCamera& c) {
            std::vector<uint8_t> stored;
            c.Fs().Contents("TLX00042\\FIRMWARE\\FW0302.BIN", &stored);
            EXPECT_EQ(stored, original) << "the camera's only firmware file is untouched";
            EXPECT_EQ(c.Commands().Revision(), "3.02");
        });
        ASSERT_EQ(DCBackUpFileToFolder(&camera_, 0, (folder / "BACK.BIN").c_str()), 0);
        EXPECT_EQ(FileBytes(folder / "BACK.BIN"), original);
        Stop();
    }
}

TEST_F(SdkFireCameraTest, ABackUpWritesANewFileOrNothing) {
    CameraConfig config;
    firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
    config.tree = tree.Build();
    OpenCamera(config);
    const fs::path folder = Scratch();
    ASSERT_EQ(DCBackUpFileToFolder(&camera_, 1, folder.c_str()), 0);
    EXPECT_EQ(FileBytes(folder / "IMAGER.IF"), firegen::PatternBytes(2048, 2));
    EXPECT_EQ(DCBackUpFileToFolder(&camera_, 1, folder.c_str()), 80) << "never over an existing file";
    EXPECT_EQ(FileBytes(folder / "IMAGER.IF"), firegen::PatternBytes(2048, 2));
    EXPECT_EQ(DCBackUpFileToFolder(&camera_, 2, folder.c_str()), 0x5E11);
    EXPECT_EQ(DCBackUpFileToFolder(&camera_, 0, ""), 0x5E12);

    // A read that fails leaves no partial file behind.
    Bus().AddFault(cameraId_, simfire::CameraErrorOn(0xE2, 0x220000, 1));
    EXPECT_EQ(DCBackUpFileToFolder(&camera_, 0, folder.c_str()), 0x220000);
    EXPECT_FALSE(fs::exists(folder / "FW0302.BIN"));
    ASSERT_EQ(DCBackUpFileToFolder(&camera_, 0, (folder / "COPY.BIN").c_str()), 0);
    EXPECT_EQ(FileBytes(folder / "COPY.BIN"), firegen::PatternBytes(4096, 1));
}

TEST_F(SdkFireCameraTest, ACameraNameThatIsNoPlainFileNameIsNeverWritten) {
    CameraConfig config;
    firegen::CameraFsBuilder tree("TLX00042");
    tree.File("FIRMWARE\\..", firegen::PatternBytes(64, 1));
    tree.Folder("PROPERTY");
    tree.Folder("MEMORY");
    config.tree = tree.Build();
    OpenCamera(config);
    const fs::path folder = Scratch() / "inner";
    fs::create_directories(folder);
    EXPECT_EQ(DCBackUpFileToFolder(&camera_, 0, folder.c_str()), 0x5E08);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::is_empty(folder.parent_path() / "inner"));
}

// Each row a fault of the device, from the simulator's script.
TEST_F(SdkFireCameraTest, DeviceFaultsReachTheCallerOrAreRidden) {
    struct Row {
        const char* what;
        FaultRule rule;
        int32_t status;
    };
    FaultRule busy = simfire::CameraErrorOn(0xE2, 0x50000, 2);
    FaultRule reset = simfire::ActionOn(0xE2, FaultAction::kResetBeforeStatus);
    FaultRule unplug = simfire::ActionOn(0xE2, FaultAction::kUnplugDuringData);
    unplug.bytes = 8;
    FaultRule refused = simfire::CameraErrorOn(0xE0, 0x70000, 1);
    const Row rows[] = {
        {"a busy camera is asked again", busy, 0},
        {"a bus reset during a read is ridden", reset, 0},
        {"an unplug during a listing", unplug, 0x5E0F},
        {"an open the camera refuses", refused, 0x70000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenCamera();
        Bus().AddFault(cameraId_, row.rule);
        ClockDriver driver(clock_, Bus());
        SdkFolderRecord record;
        int32_t status = DCFindFirstFolder(&camera_, "\\CARD0", &record);
        if (status != 0 && row.status == 0x5E0F) status = DCFindFirstFolder(&camera_, "\\CARD0", &record);
        EXPECT_EQ(status == 0x5F0C ? 0 : status, row.status);
        Stop(row.status != 0x5E0F);
    }
}

TEST_F(SdkFireCameraTest, ARemovedCameraStaysRemovedUntilItsSourceCloses) {
    OpenCamera();
    Bus().Unplug(cameraId_);
    Platform::devices::PumpDeviceNotices();
    SdkPollRecord poll;
    EXPECT_EQ(DCPollImages(&camera_, &poll), 0x5E0F);
    EXPECT_EQ(DCTestCamera(&camera_), 0x5E0F);
    EXPECT_EQ(DCCaptureImage(&camera_), 0x5E0F);
    EXPECT_EQ(DCCloseSource(&camera_), 0);
}

}  // namespace
