// The one rule of camera paths: the backslash alone separates their names, and a client's
// leading '/' stands for it. The generator of a camera's tree and the simulated camera follow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CameraPath.h"
#include "sim/fire/CameraFs.h"
#include "sim/firegen/CameraFsBuilder.h"

namespace {

using Platform::CameraPathFromClient;
using Platform::CameraPathJoin;
using Platform::CameraPathLastName;
using Platform::CameraPathOf;
using Platform::CameraPathParts;
using Platform::CameraPathTop;

struct PathCase {
    const char* path;
    std::vector<std::string> parts;
};

const PathCase kPathCases[] = {
    {"", {}},
    {"\\", {}},
    {"MEMORY", {"MEMORY"}},
    {"\\MEMORY", {"MEMORY"}},
    {"CARD0\\DCIM\\A001.TIF", {"CARD0", "DCIM", "A001.TIF"}},
    {"\\CARD0\\\\DCIM\\", {"CARD0", "DCIM"}},
    // Inside a camera a slash is a character of a name like any other.
    {"/MEMORY", {"/MEMORY"}},
    {"CARD0/DCIM", {"CARD0/DCIM"}},
    {"CARD0\\DCIM/100\\A.TIF", {"CARD0", "DCIM/100", "A.TIF"}},
};

TEST(CameraPath, TheBackslashAloneSeparatesTheNames) {
    for (const PathCase& c : kPathCases) EXPECT_EQ(CameraPathParts(c.path), c.parts) << '"' << c.path << '"';
}

TEST(CameraPath, AClientsPathBecomesACameraPath) {
    const struct {
        const char* client;
        const char* camera;
    } cases[] = {
        {"", "\\"},
        {"\\", "\\"},
        {"/", "\\"},
        {"MEMORY", "\\MEMORY"},
        {"\\MEMORY", "\\MEMORY"},
        {"/MEMORY", "\\MEMORY"},
        // Only the leading slash stands for the separator.
        {"/CARD0/DCIM", "\\CARD0/DCIM"},
        {"//CARD0", "\\/CARD0"},
        {"CARD0/", "\\CARD0/"},
    };
    for (const auto& c : cases) EXPECT_EQ(CameraPathFromClient(c.client), c.camera) << '"' << c.client << '"';
}

TEST(CameraPath, NamesJoinAndPartIntoPathsAsTheCameraHasThem) {
    EXPECT_EQ(CameraPathOf({}), "");
    EXPECT_EQ(CameraPathOf({"MEMORY"}), "\\MEMORY");
    EXPECT_EQ(CameraPathOf({"CARD0", "DCIM"}), "\\CARD0\\DCIM");
    EXPECT_EQ(CameraPathOf({"", "DCIM"}), "\\\\DCIM") << "an empty name keeps its separators";
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } joins[] = {
        {"\\", "MEMORY", "\\MEMORY"},
        {"\\CARD0", "DCIM", "\\CARD0\\DCIM"},
        {"TLX00042", "CARD0", "TLX00042\\CARD0"},
        {"", "MEMORY", "\\MEMORY"},
        {"\\CARD0\\", "DCIM", "\\CARD0\\\\DCIM"},
    };
    for (const auto& c : joins) EXPECT_EQ(CameraPathJoin(c.folder, c.name), c.path) << '"' << c.folder << '"';
    const struct {
        const char* path;
        const char* lastName;
        const char* top;
    } parts[] = {
        {"", "", ""},
        {"\\", "", "\\"},
        {"MEMORY", "MEMORY", "MEMORY"},
        {"\\MEMORY", "MEMORY", "\\MEMORY"},
        {"\\CARD0\\DCIM\\A001.TIF", "A001.TIF", "\\CARD0"},
        {"\\CARD0\\", "", "\\CARD0"},
        {"CARD0\\DCIM", "DCIM", "CARD0"},
        {"\\CARD0/DCIM", "CARD0/DCIM", "\\CARD0/DCIM"},
    };
    for (const auto& c : parts) {
        EXPECT_EQ(CameraPathLastName(c.path), c.lastName) << '"' << c.path << '"';
        EXPECT_EQ(CameraPathTop(c.path), c.top) << '"' << c.path << '"';
    }
}

// What the generator builds at a path the simulated camera finds at the same path below its root,
// and nowhere else.
TEST(CameraPath, TheGeneratedTreeAndTheSimulatedCameraSplitAPathAlike) {
    for (const PathCase& c : kPathCases) {
        if (c.parts.empty()) continue;
        SCOPED_TRACE(c.path);
        firegen::CameraFsBuilder tree("TLX00042");
        tree.File(c.path, {1, 2, 3});
        const simfire::CameraFs fs(tree.Build());
        std::string path = "TLX00042";
        for (const std::string& part : c.parts) {
            EXPECT_TRUE(fs.Exists(path)) << path;
            path += "\\" + part;
        }
        std::vector<uint8_t> bytes;
        EXPECT_EQ(fs.Contents(path, &bytes), 0u);
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(fs.Contents(std::string("TLX00042\\") + c.path, &bytes), 0u) << "the path as the generator had it";
    }
}

}  // namespace
