#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/txDebugSupportEx.h"
#include "install_helpers/support/txLogOutputLogFile.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "platform/testing/ScopedRegistryFault.h"
#include "tests/install_helpers/HelperTree.h"
#include "tests/install_helpers/support/RecordingOutput.h"

using namespace TethrixInstall;

namespace reg = Platform::registry;

namespace {

class TracingTest : public HelperTreeTest {
protected:
    // `text` with every "TID" replaced by the thread id in hexadecimal.
    static std::string WithTid(std::string text) {
        char tid[16];
        std::snprintf(tid, sizeof tid, "%x", unsigned(gettid()));
        for (std::size_t at; (at = text.find("TID")) != std::string::npos;) text.replace(at, 3, tid);
        return text;
    }
};

TEST_F(TracingTest, TraceBitsGiveExactlyTheirLinesInTheLogFile) {
    struct Case {
        uint32_t word;
        std::string log;
    } cases[] = {
        {kTraceToLogFile | kTraceEnterExit | kTraceDuration,
         "Work: Entering\nWork: Duration: 3000 ticks.\nWork: Exiting\n"},
        {kTraceToLogFile | kTraceEnterExit, "Work: Entering\nWork: Exiting\n"},
        {kTraceToLogFile | kTraceDuration, "Work: Duration: 3000 ticks.\n"},
        {kTraceToLogFile, ""},
        {kTraceToLogFile | kTraceEnterExit | kTraceThreadId,
         WithTid("Work <0xTID>: Entering\nWork <0xTID>: Exiting\n")},
        {kTraceEnterExit | kTraceDuration, ""},  // no output installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ResetTracingForTesting();
        std::remove((driveC_ + "/logfile").c_str());
        SeedTraceWord("txlib", c.word);
        Platform::FakeClock clock;
        Platform::ScopedClock useClock(clock);
        Platform::ScopedDebugCapture debugger;
        {
            txDebugSupportEx<16> setup("txlib");
            {
                txDebugFunction<16> work("Work");
                clock.Advance(3);
            }
            EXPECT_EQ(LogText(), c.log);
        }
        EXPECT_TRUE(debugger.Lines().empty());
    }
}

TEST_F(TracingTest, EachOutputIsInstalledOnceAndAllGoAtTheFirstSetUpObjectsEnd) {
    SeedTraceWord("txlib", kTraceToLogFile | kTraceToDebugger | kTraceEnterExit);
    SeedTraceWord("detachdrv", kTraceToLogFile | kTraceInfo | kTraceEnterExit);
    Platform::ScopedDebugCapture debugger;
    {
        txDebugSupportEx<16> library("txlib");
        txDebugSupportEx<256> program("detachdrv");
        EXPECT_EQ(LogOutputCount(), 2u);  // the second adds no log file
        EXPECT_EQ(InstalledOutputs(), kTraceToLogFile | kTraceToDebugger | kTraceEnterExit | kTraceInfo);
        {
            txDebugSupportEx<256> again("detachdrv");  // its word is known now: it says "Entering"
            EXPECT_EQ(LogOutputCount(), 2u);
        }
        EXPECT_EQ(LogOutputCount(), 0u);
        TraceLine("after the end");
    }
    EXPECT_EQ(LogText(), "detachdrv: Entering\n");
    EXPECT_EQ(debugger.Lines(), std::vector<std::string>{"detachdrv: Entering\n"});
}

TEST_F(TracingTest, MissingWordsAreCreatedAsZeroAndOtherTypesReadAsEveryBit) {
    SeedText(kAppLogLevelsPath, "detachdrv", "40");
    {
        txDebugSupportEx<16> library("txlib");
        txDebugSupportEx<256> program("detachdrv");
        EXPECT_EQ(TraceWord(16), 0u);
        EXPECT_EQ(TraceWord(256), 0xFFFFFFFFu);
        EXPECT_EQ(LogOutputCount(), 2u);
    }
    EXPECT_EQ(Value(kAppLogLevelsPath, "txlib"), Dword(0));
    EXPECT_EQ(Value(kAppLogLevelsPath, "detachdrv"), (Stored{0, reg::kRegSz, std::string("40\0", 3)}));
}

TEST_F(TracingTest, AnUnreadableRegistryLeavesTracingOff) {
    reg::ScopedRegistryFault noCreate(reg::RegistryOp::kCreate, kHklm, kAppLogLevelsPath, 5);
    reg::ScopedRegistryFault noQuery(reg::RegistryOp::kQuery, kHklm, kAppLogLevelsPath, 5);
    {
        txDebugSupportEx<0> setup("attachdrv");
        EXPECT_EQ(TraceWord(0), 0u);
        EXPECT_EQ(LogOutputCount(), 0u);
    }
    EXPECT_EQ(Value(kAppLogLevelsPath, "attachdrv").code, 2);
}

TEST_F(TracingTest, LinesAreCutTo1022BytesAndKeepTheirOwnLineFeeds) {
    std::vector<std::string> lines;
    AddLogOutput(std::make_unique<RecordingOutput>(&lines));
    const std::string long5000(5000, 'm');
    TraceLine("%s", long5000.c_str());
    TraceLine("ends itself\n");
    TraceLine("%d-%s", 42, "x");
    TraceWord(16) = kTraceThreadId;
    struct Named : txDebugBase {
        Named() : txDebugBase("Named") {}
        uint32_t Word() const override { return TraceWord(16); }
    } named;
    TraceFormat(named, "%s", long5000.c_str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(1022, 'm') + "\n");
    EXPECT_EQ(lines[1], "ends itself\n\n");
    EXPECT_EQ(lines[2], "42-x\n");
    const std::string prefix = WithTid("Named <0xTID>: ");
    EXPECT_EQ(lines[3], prefix + std::string(1022 - prefix.size(), 'm') + "\n");
}

TEST_F(TracingTest, TheLogFileIsAppendedToAndItsFailuresAreIgnored) {
    scratch_.Write("c/logfile", "earlier run\n");
    txLogOutputLogFile log("c:\\logfile");
    log.Output("one\n");
    log.Output("two\n");
    EXPECT_EQ(LogText(), "earlier run\none\ntwo\n");
    setenv("TETHRIX_DRIVE_C", (scratch_ / "missing/folder").c_str(), 1);
    log.Output("lost\n");  // a missing folder: nothing happens
    txLogOutputLogFile elsewhere((scratch_ / "own.log").c_str());
    elsewhere.Output("own\n");
    EXPECT_EQ(ScratchFolder::Read(scratch_ / "own.log"), "own\n");
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "missing"));
}

TEST_F(TracingTest, AddingNoOutputAddsTheDebuggerAndTheDefaultLogFile) {
    Platform::ScopedDebugCapture debugger;
    AddLogOutput(nullptr);
    EXPECT_EQ(LogOutputCount(), 2u);
    BroadcastLogLine("both\n");
    EXPECT_EQ(LogText(), "both\n");
    EXPECT_EQ(debugger.Lines(), std::vector<std::string>{"both\n"});
    std::vector<std::string> lines;
    auto recording = std::make_unique<RecordingOutput>(&lines);
    const txLogOutput* recorder = recording.get();
    AddLogOutput(std::move(recording));
    RemoveLogOutputs(recorder);
    EXPECT_EQ(LogOutputCount(), 2u);
    BroadcastLogLine("again\n");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
