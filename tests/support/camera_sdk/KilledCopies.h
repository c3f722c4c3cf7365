#pragma once
// A copy run in a child process and killed (SIGKILL, which no handler sees) at each moment a
// writer can be cut off, in turn: at each copy of data and each write the file system is asked
// for (the fault scope's signal), and at each step of putting a file in place
// (Platform::ReplacementFile), as many of each as a copy run to its end meets; and what a
// killed copy of a picture with its sound note may leave.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/ReplacementFile.h"
#include "platform/testing/ScopedFsFault.h"

namespace sdktest {

// How a child ended: killed at its moment, at the end of the copy (the moment never came), or
// otherwise.
enum class ChildEnd { kKilled, kFinished, kOther };

inline ChildEnd RunInChild(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return ChildEnd::kOther;
    if (child == 0) {
        work();
        ::_exit(3);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ChildEnd::kOther;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::kKilled;
    return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? ChildEnd::kFinished : ChildEnd::kOther;
}

namespace killed_copies {
using Step = Platform::ReplacementFile::Step;
constexpr Step kSteps[] = {Step::kMade,    Step::kCommitting, Step::kSynced,
                           Step::kClaimed, Step::kPlaced,     Step::kScratchNameGone};
inline int g_stepsSeen[int(Step::kClaimed) + 1] = {};
inline Step g_killStep;
inline int g_stepsLeft = 0;

inline void CountStep(Step step) { ++g_stepsSeen[int(step)]; }
inline void KillAtStep(Step step) {
    if (step == g_killStep && --g_stepsLeft == 0) ::kill(::getpid(), SIGKILL);
}
}  // namespace killed_copies

// Runs `copy` once to its end, counting its moments, then in a child killed at each moment in
// turn; calls `afterEach` with the moment's words after each run. The number of children killed.
inline int KillAtEveryMoment(const std::function<void()>& copy,
                             const std::function<void(const std::string& moment)>& afterEach) {
    using Platform::FsOp;
    using Platform::ReplacementFile;
    using Platform::ScopedFsFault;
    using namespace killed_copies;
    // While the data moves; the steps of placing a file stand between its last write, its
    // close, its flush, its placing and its folder's flush.
    const struct {
        FsOp op;
        const char* name;
    } calls[] = {{FsOp::kCopyData, "a copy of data"}, {FsOp::kWrite, "a write"}};
    int callsSeen[std::size(calls)] = {};
    {
        // A fault of error 0 fails nothing and counts the calls.
        const ScopedFsFault copies(calls[0].op, 0, {}, 1 << 20);
        const ScopedFsFault writes(calls[1].op, 0, {}, 1 << 20);
        std::fill(std::begin(g_stepsSeen), std::end(g_stepsSeen), 0);
        ReplacementFile::SetStepObserverForTesting(&CountStep);
        copy();
        ReplacementFile::SetStepObserverForTesting(nullptr);
        callsSeen[0] = copies.Hits();
        callsSeen[1] = writes.Hits();
        afterEach("the copy ran to its end");
    }
    int kills = 0;
    // `copyKilledAt(n)` arms the n-th moment of the kind and copies.
    const auto killEach = [&](const std::string& kind, int count, const std::function<void(int)>& copyKilledAt) {
        for (int nth = 1; nth <= count; ++nth) {
            const std::string moment = "killed at " + kind + " #" + std::to_string(nth);
            const ChildEnd end = RunInChild([&] { copyKilledAt(nth); });
            EXPECT_EQ(end, ChildEnd::kKilled) << moment;
            if (end == ChildEnd::kKilled) ++kills;
            afterEach(moment);
        }
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        killEach(calls[i].name, callsSeen[i], [&](int nth) {
            const ScopedFsFault kill(calls[i].op, ScopedFsFault::Signal{SIGKILL}, {}, 1, nth - 1);
            copy();
        });
    }
    for (const Step step : kSteps) {
        killEach("step " + std::to_string(int(step)) + " of placing a file", g_stepsSeen[int(step)], [&](int nth) {
            g_killStep = step;
            g_stepsLeft = nth;
            ReplacementFile::SetStepObserverForTesting(&KillAtStep);
            copy();
        });
    }
    return kills;
}

// A copied file, as the folder holds it now: its bytes, or nothing when the name is free.
struct SavedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::optional<std::vector<uint8_t>> BytesUnder(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `folder` holds `file` whole under its name; a part there fails the test. With `claims`
// (a file system that has neither hard links nor a rename that never replaces), an empty file
// there is the claim of a writer cut off before its rename, which holds no part either.
inline bool HoldsWhole(const std::string& folder, const SavedFile& file, bool claims) {
    const std::optional<std::vector<uint8_t>> there = BytesUnder(folder, file.name);
    if (!there) return false;
    if (claims && there->empty() && !file.bytes.empty()) return false;
    EXPECT_EQ(*there, file.bytes) << "a part under the name " << file.name;
    return *there == file.bytes;
}

// What a killed copy of `picture` with its `note` left in `folder`, which it found empty: each
// name holds nothing or the whole file, never a part, and the note lies only beside its picture.
// Then `copyAgain` completes the copy: it saves what is missing (0), the note beside a picture
// saved whole included, or where both are whole replaces nothing (80). Either way the folder
// then holds the two files whole and nothing else: what the killed copy left is taken away. The
// folder is emptied for the next child.
inline void ExpectNoPartLeft(const std::string& folder, const SavedFile& picture, const SavedFile& note,
                             const std::function<int32_t()>& copyAgain, bool claims = false) {
    const bool pictureWhole = HoldsWhole(folder, picture, claims);
    const bool noteWhole = HoldsWhole(folder, note, claims);
    if (noteWhole) {
        EXPECT_TRUE(pictureWhole) << "the note is saved after its picture";
    }
    EXPECT_EQ(copyAgain(), pictureWhole && noteWhole ? 80 : 0) << "the next copy";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "nothing of the killed copy stays";
    EXPECT_EQ(BytesUnder(folder, picture.name), picture.bytes);
    EXPECT_EQ(BytesUnder(folder, note.name), note.bytes);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
}

}  // namespace sdktest
