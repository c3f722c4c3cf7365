// Reads, deletes, scripted faults, pictures and the scene of the simulated plug-ins.
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/folders/SystemFolders.h"
#include "sim/plugins/core/SimScene.h"
#include "sim/simraw/SimCompanions.h"
#include "sim/simraw/SimRawParser.h"
#include "tests/sim/plugins/SimTestSession.h"

namespace {

using simtest::SimSession;

class SimFiles : public testing::TestWithParam<std::string> {};

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 1);
    return v;
}

TEST_P(SimFiles, ReadsAreSequentialAndExact) {
    SimSession s(GetParam());
    const auto bytes = Counting(10);
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/A.DCR", bytes), 0);
    QLNXRef io = 0;
    ASSERT_EQ(s.q.AllocIORef(s.Item(s.FirstCamera(), "/MEMORY/A.DCR"), &io), 0);
    struct Step {
        uint32_t count;
        QLNXStatus expected;
        size_t from;  // offset of the expected bytes
    };
    const Step steps[] = {{4, 0, 0}, {11, QLNX_READ_PAST_END, 0}, {6, 0, 4}, {0, 0, 10}, {1, QLNX_READ_PAST_END, 0}};
    for (const auto& step : steps) {
        std::vector<uint8_t> buffer(16, 0xEE);
        EXPECT_EQ(s.q.Read(io, step.count, buffer.data()), step.expected) << step.count;
        if (step.expected == 0) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + step.count, bytes.begin() + long(step.from)));
        } else {
            EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xEE)) << "a failed read delivers nothing";
        }
    }
}

TEST_P(SimFiles, ReadFaultsAndHooksComeBackAsStatuses) {
    SimSession s(GetParam());
    ASSERT_EQ(s.sim.AddComputedFile("Cam", "/MEMORY/BIG.DCR", 1048586, 5), 0);
    const QLNXRef file = s.Item(s.FirstCamera(), "/MEMORY/BIG.DCR");
    EXPECT_EQ(s.Int(file, QLNX_ATTR_ITEM_SIZE), 1048586);
    QLNXRef io = 0;
    ASSERT_EQ(s.q.AllocIORef(file, &io), 0);
    ASSERT_EQ(s.sim.FailReadAt("Cam", "/MEMORY/BIG.DCR", 600 * 1024, QLNX_TRANSFER_ERROR), 0);
    std::vector<uint8_t> chunk(512 * 1024);
    EXPECT_EQ(s.q.Read(io, uint32_t(chunk.size()), chunk.data()), 0);
    EXPECT_EQ(chunk[12345], simraw::SimCompanions::OpaqueByte(12345, 5)) << "computed content";
    EXPECT_EQ(s.q.Read(io, uint32_t(chunk.size()), chunk.data()), QLNX_TRANSFER_ERROR);
    EXPECT_EQ(s.q.Read(io, uint32_t(chunk.size()), chunk.data()), 0) << "one failure, then the same range reads";

    static int hookRuns = 0;
    hookRuns = 0;
    s.sim.OnCall(
        "QLNXRead", 2, [](void*) { ++hookRuns; }, nullptr);
    ASSERT_EQ(s.sim.Fault("QLNXRead=102@1x1"), 0);
    uint8_t one = 0;
    EXPECT_EQ(s.q.Read(io, 1, &one), 0);
    EXPECT_EQ(hookRuns, 0);
    EXPECT_EQ(s.q.Read(io, 1, &one), QLNX_NO_MEMORY);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(s.q.Read(io, 1, &one), 0);
    EXPECT_EQ(s.sim.Fault("QLNXRead=oops"), QLNX_INVALID_VALUE);

    static int everyRead = 0;
    everyRead = 0;
    s.sim.OnCall(
        "QLNXRead", 0, [](void*) { ++everyRead; }, nullptr);
    for (int i = 0; i < 3; ++i) s.q.Read(io, 1, &one);
    EXPECT_EQ(everyRead, 3) << "n 0 runs at every call";
}

TEST_P(SimFiles, ACameraUnpluggedDuringATransferAnswersCameraGone) {
    SimSession s(GetParam());
    ASSERT_EQ(s.sim.AddComputedFile("Cam", "/MEMORY/A.DCR", 4096, 1), 0);
    QLNXRef io = 0;
    ASSERT_EQ(s.q.AllocIORef(s.Item(s.FirstCamera(), "/MEMORY/A.DCR"), &io), 0);
    s.sim.OnCall(
        "QLNXRead", 2, [](void* sim) { static_cast<qlnxsim::SimPlugin*>(sim)->RemoveCamera("Cam"); }, &s.sim);
    std::vector<uint8_t> chunk(1024);
    EXPECT_EQ(s.q.Read(io, 1024, chunk.data()), 0);
    EXPECT_EQ(s.q.Read(io, 1024, chunk.data()), QLNX_CAMERA_GONE);
    EXPECT_EQ(s.q.FreeRef(io), 0);
}

TEST_P(SimFiles, FaultedCallsWriteZeroToTheirOutputs) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    ASSERT_EQ(s.sim.Fault("QLNXAllocCameraIterator=102"), 0);
    ASSERT_EQ(s.sim.Fault("QLNXGetAttributeValue:501=113x1"), 0);
    QLNXRef it = 0xFFFF;
    EXPECT_EQ(s.q.AllocCameraIterator(s.session, &it), QLNX_NO_MEMORY);
    EXPECT_EQ(it, 0u);
    int32_t count = 8;
    char buffer[8];
    EXPECT_EQ(s.q.GetAttributeValue(camera, QLNX_ATTR_CAMERA_NAME, &count, buffer), QLNX_TRANSFER_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.Text(camera, QLNX_ATTR_CAMERA_NAME), "Cam") << "x1: once only";
    const auto log = s.sim.CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "QLNXGetAttributeValue:501"), log.end());
}

TEST_P(SimFiles, AnExceptionInsideAnEntryPointAnswersNoMemory) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    s.sim.OnCall(
        "QLNXAllocDirItemByPath", 1, [](void*) { throw std::bad_alloc(); }, nullptr);
    QLNXRef item = 0xFFFF;
    EXPECT_EQ(s.q.AllocDirItemByPath(camera, "/MEMORY", &item), QLNX_NO_MEMORY);
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(s.q.AllocDirItemByPath(camera, "/MEMORY", &item), 0) << "the next call works";
    EXPECT_EQ(s.q.FreeRef(item), 0);
}

TEST_P(SimFiles, ADeletedFileStaysReadableThroughItsOpenReference) {
    SimSession s(GetParam());
    simtest::Recorder events;
    const QLNXRef camera = s.FirstCamera();
    ASSERT_EQ(s.q.SetCameraEventNotification(camera, &simtest::Recorder::OnEvent, &events), 0);
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/A.DCR", Counting(8)), 0);
    const QLNXRef item = s.Item(camera, "/MEMORY/A.DCR");
    QLNXRef io = 0;
    ASSERT_EQ(s.q.AllocIORef(item, &io), 0);
    EXPECT_EQ(s.q.DeleteDirItem(item), 0);
    EXPECT_EQ(s.sim.Misuse(), 1) << "deleted while open";
    EXPECT_FALSE(s.sim.FileExists("Cam", "/MEMORY/A.DCR"));
    std::vector<uint8_t> all(8);
    EXPECT_EQ(s.q.Read(io, 8, all.data()), 0);
    EXPECT_EQ(all, Counting(8));
    EXPECT_EQ(s.q.DeleteDirItem(item), QLNX_NOT_FOUND);
    QLNXRef again = 0;
    EXPECT_EQ(s.q.AllocIORef(item, &again), QLNX_NOT_FOUND);
    s.sim.Pump();
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"event 10 /MEMORY/A.DCR"}));
}

TEST_P(SimFiles, DeletingFoldersSparesTheCamerasOwnAndFullOnes) {
    SimSession s(GetParam(), "name=Cam cards=2");
    const QLNXRef camera = s.FirstCamera();
    struct Case {
        std::string path;
        QLNXStatus expected;
    };
    const std::string folder = "/" + simtest::ShootingFolder(GetParam());
    const Case cases[] = {
        {"/MEMORY", QLNX_INVALID_VALUE},  // empty, yet the camera's own
        {"/CARD1", QLNX_INVALID_VALUE},
        {folder.substr(0, folder.rfind('/')), GetParam() == "TLXGen4Body.dll" ? QLNX_BUSY : QLNX_INVALID_VALUE},
        {folder, QLNX_OK},  // an empty folder of the card
    };
    for (const auto& c : cases) EXPECT_EQ(s.q.DeleteDirItem(s.Item(camera, c.path)), c.expected) << c.path;
    QLNXRef root = 0, it = 0;
    ASSERT_EQ(s.q.AllocDirectoryIterator(camera, &it), 0);
    ASSERT_EQ(s.q.IteratorNext(it, &root), 0);
    EXPECT_EQ(s.q.DeleteDirItem(root), QLNX_NOT_FOUND);
    EXPECT_EQ(s.sim.RemoveFile("Cam", "/MEMORY"), QLNX_INVALID_VALUE);
    EXPECT_EQ(s.q.SendCommand(camera, QLNX_COMMAND_TAKE_PICTURE), 0) << "pictures still have their folder";
    EXPECT_TRUE(s.sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"));
}

TEST_P(SimFiles, MemoryReferencesReadTheCallersBytesInPlace) {
    SimSession s(GetParam(), "");
    std::vector<uint8_t> prefill = Counting(20);
    QLNXRef io = 0;
    ASSERT_EQ(s.q.AllocIORefFromPtr(s.session, prefill.data(), 20, &io), 0);
    prefill[3] = 0x55;  // changed in place before the read: the read sees it
    uint8_t out[20];
    ASSERT_EQ(s.q.Read(io, 20, out), 0);
    EXPECT_EQ(out[3], 0x55);
    EXPECT_EQ(s.q.Read(io, 1, out), QLNX_READ_PAST_END);
    EXPECT_EQ(s.q.AllocIORefFromPtr(s.session, nullptr, 4, &io), QLNX_INVALID_VALUE);
    EXPECT_EQ(io, 0u);
}

// The pictures a shot makes are well-formed files, as outside validators see them.
TEST_P(SimFiles, PicturesAndPreviewsPassTheValidators) {
    SimSession s(GetParam(), "name=Cam memory=JPG preview=1");
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    ASSERT_EQ(s.sim.Shutter("Cam", "kind=TIF store=card"), 0);
    const auto raw = s.sim.FileBytes("Cam", "/MEMORY/SIM00001.DCR");
    const auto jpg = s.sim.FileBytes("Cam", "/MEMORY/SIM00001.JPG");
    const auto tif = s.sim.FileBytes("Cam", "/" + simtest::ShootingFolder(GetParam()) + "/SIM00002.TIF");
    ASSERT_GT(raw.size(), 8u);
    ASSERT_GT(jpg.size(), 2u);
    ASSERT_GT(tif.size(), 8u);
    const auto dir = std::filesystem::temp_directory_path() / ("simfiles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    };
    const std::string quiet = " >/dev/null 2>&1";
    EXPECT_EQ(std::system(("tiffinfo " + write("a.dcr", raw) + quiet).c_str()), 0);
    EXPECT_EQ(std::system(("tiffinfo " + write("b.tif", tif) + quiet).c_str()), 0);
    EXPECT_EQ(std::system(("jpeginfo -c " + write("c.jpg", jpg) + quiet).c_str()), 0);
    std::filesystem::remove_all(dir);

    ASSERT_EQ(s.sim.Shutter("Cam", "kind=RCF size=524289"), 0);
    EXPECT_EQ(s.sim.FileBytes("Cam", "/MEMORY/SIM00003.RCF").size(), 524289u);
    ASSERT_EQ(s.sim.Shutter("Cam", "kind=DCR size=3145728"), 0);
    EXPECT_EQ(s.sim.FileBytes("Cam", "/MEMORY/SIM00004.DCR").size(), 3145728u) << "padded to the size asked";
    EXPECT_EQ(s.sim.Shutter("Cam", "kind=NEF"), QLNX_INVALID_VALUE);
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, SimFiles, testing::ValuesIn(simtest::DriverModules()), simtest::ModuleTestName);

TEST(SimScene, SceneLinesChooseTheCamerasOfEachFamily) {
    const std::string text =
        "# studio\n"
        "camera family=gen4 name=\"Zeta 1\" firmware=4.0.3 cards=1\r\n"
        "camera family=gen3 name=Old\n"
        "camera family=gen4 cards=9\n"
        "lamp family=gen4 name=X\n"
        "camera family=omniback name=Back save=1\n"
        "camera family=gen3 name=\"Zeta 1\"\n"
        "camera family=gen5 name=New\n";
    std::vector<int> skipped;
    const auto all = qlnxsim::SimScene::Parse(text, &skipped);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(skipped, (std::vector<int>{4, 5, 7, 8})) << "the bad lines, a repeated name, an unknown family";
    EXPECT_EQ(all[0].name, "Zeta 1");
    EXPECT_EQ(all[0].firmware, "4.0.3");
    EXPECT_EQ(all[0].cards, 1);
    EXPECT_TRUE(all[2].saveEnable);
    const auto fourth = qlnxsim::SimScene::CamerasFor("gen4", "default");
    ASSERT_EQ(fourth.size(), 1u);
    EXPECT_TRUE(qlnxsim::SimScene::CamerasFor("gen3", "default").empty());
    EXPECT_TRUE(qlnxsim::SimScene::CamerasFor("gen4", nullptr).empty());
    EXPECT_TRUE(qlnxsim::SimScene::CamerasFor("gen4", "/no/such/scene").empty());
}

}  // namespace

namespace {

// A fresh copy of a module reads TETHRIX_SIMULATE at its first initialisation.
TEST(SimScene, TheSceneFileStartsTheModulesCameras) {
    const auto dir = std::filesystem::temp_directory_path() / ("simscene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string module = (dir / "gen4.so").string();
    std::filesystem::copy_file(Platform::ProgramFolder() + "/libTLXGen4Body.so", module);
    const std::string scene = std::string(TETHRIX_SOURCE_DIR) + "/sim/plugins/scenes/studio.scene";
    setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    {
        qlnxsim::SimPlugin sim(module);
        simtest::Procs q(sim);
        QLNXRef session = 0, it = 0, camera = 0;
        ASSERT_EQ(q.Initialize(QLNX_MODE_CAMERAS, &session), 0);
        unsetenv("TETHRIX_SIMULATE");
        ASSERT_EQ(q.AllocCameraIterator(session, &it), 0);
        std::vector<std::string> names;
        while (q.IteratorNext(it, &camera) == 0) {
            char name[64] = {};
            int32_t room = 63;
            EXPECT_EQ(q.GetAttributeValue(camera, QLNX_ATTR_CAMERA_NAME, &room, name), 0);
            names.push_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"TLX Zeta", "TLX Zeta Old"})) << "only its own family";
        EXPECT_EQ(q.Terminate(session), 0);
    }
    unsetenv("TETHRIX_SIMULATE");
    std::filesystem::remove_all(dir);
}

// The date a SimRaw picture carries.
std::string PictureDate(const std::vector<uint8_t>& bytes) {
    simraw::SimRawInfo info;
    std::string error;
    return simraw::SimRawParser::Parse(bytes.data(), bytes.size(), info, error) ? info.date : error;
}

// What a module's callbacks saw, with a signal once the picture's file was announced.
struct NewFileWaiter {
    simtest::Recorder events;
    std::promise<void> newFile;
    static void OnEvent(int32_t event, int32_t word, const char* path, int32_t length, void* user) {
        auto* self = static_cast<NewFileWaiter*>(user);
        simtest::Recorder::OnEvent(event, word, path, length, &self->events);
        if (event == QLNX_EVENT_NEW_FILE) self->newFile.set_value();
    }
};

// The program never pumps: a module that no test has reset delivers its notifications at once.
TEST(SimScene, TheProgramsStudioDeliversWithoutAPump) {
    const auto dir = std::filesystem::temp_directory_path() / ("simauto-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string module = (dir / "gen4.so").string();
    std::filesystem::copy_file(Platform::ProgramFolder() + "/libTLXGen4Body.so", module);
    // the default studio's camera, with small pictures
    const std::string scene = (dir / "default.scene").string();
    std::ofstream(scene) << "camera family=gen4 name=\"TLX Zeta\" cards=1 pictures=3 size=240x160\n";
    setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    {
        qlnxsim::SimPlugin sim(module);
        simtest::Procs q(sim);
        QLNXRef session = 0, it = 0, camera = 0;
        ASSERT_EQ(q.Initialize(QLNX_MODE_CAMERAS, &session), 0);
        unsetenv("TETHRIX_SIMULATE");
        ASSERT_EQ(q.AllocCameraIterator(session, &it), 0);
        ASSERT_EQ(q.IteratorNext(it, &camera), 0);
        NewFileWaiter waiter;
        auto announced = waiter.newFile.get_future();
        ASSERT_EQ(q.SetCameraEventNotification(camera, &NewFileWaiter::OnEvent, &waiter), 0);
        ASSERT_EQ(q.SendCommand(camera, QLNX_COMMAND_TAKE_PICTURE), 0);
        // returns at once when delivery works; the bound only ends a broken run
        ASSERT_EQ(announced.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(waiter.events.Texts(), (std::vector<std::string>{"event 5", "event 9 /MEMORY/SIM00004.DCR"}))
            << "the card's three pictures came first";
        for (const char* file : {"SIM00001.DCR", "SIM00001.WAV", "SIM00002.DCR", "SIM00003.DCR"})
            EXPECT_FALSE(sim.FileBytes("TLX Zeta", std::string("/CARD0/DCIM/100TLX/") + file).empty()) << file;
        // The card's pictures were taken earlier; the new one is dated by the clock, which
        // started at the computer's local time (UTC in the tests).
        EXPECT_EQ(PictureDate(sim.FileBytes("TLX Zeta", "/CARD0/DCIM/100TLX/SIM00001.DCR")), "2026:01:01 12:00:00");
        const std::string taken = PictureDate(sim.FileBytes("TLX Zeta", "/MEMORY/SIM00004.DCR"));
        struct tm fields {};
        ASSERT_NE(strptime(taken.c_str(), "%Y:%m:%d %H:%M:%S", &fields), nullptr) << taken;
        EXPECT_LE(std::abs(double(timegm(&fields) - std::time(nullptr))), 60.0) << taken;
        EXPECT_TRUE(waiter.events.AllOffThread(std::this_thread::get_id()));
        EXPECT_EQ(q.Terminate(session), 0);
    }
    unsetenv("TETHRIX_SIMULATE");
    std::filesystem::remove_all(dir);
}

}  // namespace
