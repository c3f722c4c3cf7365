// Our IPTC blocks as other programs read and write them: the block goes into tag 33723 of a
// minimal TIFF that the test writes, as the TIFF export does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/metadata/IPTCNAARecord2.h"
#include "tests/imaging/metadata/IptcTestText.h"
#include "tests/support/common/ScratchFolder.h"

extern char** environ;

using PictavelCore::IPTCNAARecord2;

namespace {

using Bytes = std::vector<uint8_t>;

struct ToolResult {
    bool ran = false;
    int exitCode = -1;
    std::string out;
};

// Runs a tool found on PATH with its arguments (no shell) and collects its standard output.
ToolResult RunTool(const std::vector<std::string>& args) {
    ToolResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid) return result;
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool ToolAvailable(const char* tool) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// A missing tool skips the test, except on CI, where every validator must be installed.
#define REQUIRE_TOOL(tool)                                                                            \
    do {                                                                                              \
        if (!ToolAvailable(tool)) {                                                                   \
            if (std::getenv("CI")) FAIL() << tool << " is missing: scripts/install-deps installs it"; \
            GTEST_SKIP() << tool << " is not installed";                                              \
        }                                                                                             \
    } while (false)

void Put16(Bytes& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A little-endian 1 x 1 grey TIFF; with a block, tag 33723 as LONG with count = ceil(length / 4).
Bytes MinimalTiff(const Bytes& iptc) {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint16_t entries = iptc.empty() ? 9 : 10;
    const uint32_t pixelOffset = 8 + 2 + entries * 12u + 4;
    const uint32_t iptcOffset = pixelOffset + 4;
    std::vector<Entry> ifd = {{256, 3, 1, 1},           {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                              {273, 4, 1, pixelOffset}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1}};
    if (!iptc.empty()) ifd.push_back({33723, 4, uint32_t((iptc.size() + 3) / 4), iptcOffset});
    Bytes out = {'I', 'I', 42, 0};
    Put32(out, 8);
    Put16(out, entries);
    for (const Entry& e : ifd) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        Put32(out, e.value);
    }
    Put32(out, 0);
    Put32(out, 0x80);
    out.insert(out.end(), iptc.begin(), iptc.end());
    out.resize(out.size() + (4 - iptc.size() % 4) % 4, 0);
    return out;
}

uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The bytes of tag 33723 in the first IFD of a little-endian TIFF (of any type, as stored).
Bytes IptcTagOf(const Bytes& tiff) {
    if (tiff.size() < 8 || tiff[0] != 'I') return {};
    const size_t ifd = Get32(tiff, 4);
    if (ifd + 2 > tiff.size()) return {};
    const uint16_t count = Get16(tiff, ifd);
    for (uint16_t i = 0; i < count && ifd + 2 + (i + 1) * 12u <= tiff.size(); ++i) {
        const size_t entry = ifd + 2 + i * 12u;
        if (Get16(tiff, entry) != 33723) continue;
        static const uint32_t kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        const uint16_t type = Get16(tiff, entry + 2);
        const uint64_t bytes = uint64_t(Get32(tiff, entry + 4)) * (type < 13 ? kTypeSize[type] : 0);
        const size_t at = bytes <= 4 ? entry + 8 : Get32(tiff, entry + 8);
        if (at + bytes > tiff.size()) return {};
        return Bytes(tiff.begin() + long(at), tiff.begin() + long(at + bytes));
    }
    return {};
}

std::string ReadAll(const std::string& path) { return ScratchFolder::Read(path); }

using iptctest::Add;

struct Named {
    int32_t index;
    const char* text;
    const char* exiv2Key;  // Iptc.Application2.<key>
    const char* exiftool;  // IPTC:<tag>
};
const Named kDataSets[] = {
    {1, "Harbour at dawn", "ObjectName", "ObjectName"},
    {8, "harbour", "Keywords", "Keywords"},
    {8, "dawn", "Keywords", "Keywords"},
    {25, "A. Photographer", "Byline", "By-line"},
    {38, "Boats leave the harbour", "Caption", "Caption-Abstract"},
    {36, "(c) 2004 Talvo", "Copyright", "CopyrightNotice"},
    {27, "Tethrix", "City", "City"},
    {37, "studio@example.org", "Contact", "Contact"},
};

IPTCNAARecord2 RecordOfTheTable() {
    IPTCNAARecord2 record;
    record.Init();
    for (const Named& d : kDataSets) EXPECT_TRUE(Add(record, d.index, d.text));
    return record;
}

Bytes BlockOf(const IPTCNAARecord2& record) {
    const uint8_t* data = nullptr;
    uint16_t length = 0;
    EXPECT_TRUE(record.GetBlock(data, length));
    return Bytes(data, data + length);
}

TEST(IPTCOutsideReaders, Exiv2ReadsEveryDataSetInOrder) {
    REQUIRE_TOOL("exiv2");
    ScratchFolder scratch;
    const Bytes tiff = MinimalTiff(BlockOf(RecordOfTheTable()));
    const std::string path = scratch.Write("iptc.tif", std::string(tiff.begin(), tiff.end()));
    const ToolResult r = RunTool({"exiv2", "-pi", path});
    ASSERT_TRUE(r.ran);
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(kDataSets) + 1) << r.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Iptc\.Application2\.RecordVersion +Short +1 +3 *)")))
        << lines[0];
    for (size_t i = 0; i < std::size(kDataSets); ++i) {
        const Named& d = kDataSets[i];
        const std::regex expected(std::string(R"(Iptc\.Application2\.)") + d.exiv2Key + " +String +" +
                                  std::to_string(std::strlen(d.text)) + " +" +
                                  std::regex_replace(d.text, std::regex(R"([().@])"), R"(\$&)") + " *");
        EXPECT_TRUE(std::regex_match(lines[i + 1], expected)) << lines[i + 1];
    }
}

TEST(IPTCOutsideReaders, ExiftoolReadsEveryDataSetInOrder) {
    REQUIRE_TOOL("exiftool");
    ScratchFolder scratch;
    const Bytes tiff = MinimalTiff(BlockOf(RecordOfTheTable()));
    const std::string path = scratch.Write("iptc.tif", std::string(tiff.begin(), tiff.end()));
    const ToolResult r = RunTool({"exiftool", "-j", "-G1", "-IPTC:all", path});
    ASSERT_TRUE(r.ran);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // One "IPTC:<tag>": value line per tag, in the order of the block; repeated tags as a list.
    std::vector<std::string> found;
    const std::regex line(R"re(\s*"IPTC:([^"]+)": (.*?),?\s*)re");
    std::istringstream in(r.out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) found.push_back(m[1].str() + " = " + m[2].str());
    }
    const std::vector<std::string> expected = {
        "ApplicationRecordVersion = 3",
        "ObjectName = \"Harbour at dawn\"",
        "Keywords = [\"harbour\",\"dawn\"]",
        "By-line = \"A. Photographer\"",
        "Caption-Abstract = \"Boats leave the harbour\"",
        "CopyrightNotice = \"(c) 2004 Talvo\"",
        "City = \"Tethrix\"",
        "Contact = \"studio@example.org\"",
    };
    EXPECT_EQ(found, expected) << r.out;
}

// What exiftool writes into a TIFF reads back equal to the same datasets added here.
TEST(IPTCOutsideReaders, DataSetsThatExiftoolWritesReadBackEqual) {
    REQUIRE_TOOL("exiftool");
    ScratchFolder scratch;
    const Bytes plain = MinimalTiff({});
    const std::string path = scratch.Write("plain.tif", std::string(plain.begin(), plain.end()));
    std::vector<std::string> args = {"exiftool", "-q", "-overwrite_original"};
    // Keywords in the other order: the comparison treats them as a set.
    for (const char* a : {"-IPTC:ObjectName=Harbour at dawn", "-IPTC:Keywords=dawn", "-IPTC:Keywords=harbour",
                          "-IPTC:By-line=A. Photographer", "-IPTC:Caption-Abstract=Boats leave the harbour",
                          "-IPTC:CopyrightNotice=(c) 2004 Talvo", "-IPTC:City=Tethrix"}) {
        args.push_back(a);
    }
    args.push_back(path);
    const ToolResult written = RunTool(args);
    ASSERT_TRUE(written.ran);
    ASSERT_EQ(written.exitCode, 0);
    const std::string file = ReadAll(path);
    const Bytes block = IptcTagOf(Bytes(file.begin(), file.end()));
    ASSERT_FALSE(block.empty()) << "exiftool wrote no tag 33723";

    IPTCNAARecord2 fromExiftool;
    ASSERT_TRUE(fromExiftool.SetBlock(block.data(), uint16_t(block.size())));
    IPTCNAARecord2 ours;
    ours.Init();
    for (const Named& d : kDataSets) {
        if (d.index == 37) continue;  // not written by exiftool above
        EXPECT_TRUE(Add(ours, d.index, d.text));
    }
    EXPECT_TRUE(fromExiftool.IsEqual(ours));
    EXPECT_TRUE(ours.IsEqual(fromExiftool));
    ASSERT_TRUE(Add(ours, 38, "Another caption"));
    EXPECT_FALSE(fromExiftool.IsEqual(ours));
}

}  // namespace
