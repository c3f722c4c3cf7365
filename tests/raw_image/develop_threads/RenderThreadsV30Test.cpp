// Version-3 files develop through libtethrixsdk.so to the same bytes on render pools of 1, 2, 3
// and 8 threads. The pool is sized once per process from TETHRIX_RENDER_THREADS, so every pool
// renders in a child process of its own and the parent compares what the children wrote. Each
// child renders every file of the table over types, rotations, buffer sizes and sub-samples.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/V30SceneFile.h"

namespace {

using rawgen::ByteOrder;
using rawgen::RawFileBuilder;

struct FileCase {
    const char* name;
    const char* model;
    bool lossless;
    ByteOrder order;
    uint32_t version;
    int32_t chromaTransform;
    int32_t rasterEdge;  // tags 1003 and 1004; negative: as generated
};

const FileCase kFiles[] = {
    {"family 3, 3.0, lossless", "TLXC1C", true, ByteOrder::MM, 0x03000000, 0, -1},
    {"family 1, 3.5, plain II", "TLXB1C", false, ByteOrder::II, 0x03050000, 0, -1},
    {"family 2, 3.5, plain", "TLXA2C", false, ByteOrder::MM, 0x03050000, 0, -1},
    {"TLXC1X, built-in chroma settings 2", "TLXC1X", true, ByteOrder::II, 0x03000000, 2, -1},
    {"monochrome TLXC2M", "TLXC2M", false, ByteOrder::MM, 0x03000000, 0, -1},
    {"raster edge 0", "TLXC1C", false, ByteOrder::MM, 0x03000000, 0, 0},
    {"raster edge 2", "TLXC1C", false, ByteOrder::MM, 0x03000000, 0, 2},
};

const uint32_t kPools[] = {1, 2, 3, 8};

// A small noisy scene with defective columns, dark tables, gains, sharpening and a noise profile,
// so that every stage of the chain has work to do.
std::vector<uint8_t> Build(const FileCase& c)
{
    RawFileBuilder builder = V30SceneFile(c.model, c.lossless, c.order, c.version, 96, 72, 51);
    rawgen::RawFileOptions& o = builder.Options();
    o.v30.chromaTransform = c.chromaTransform;
    if (c.rasterEdge >= 0) {
        const auto edge = static_cast<uint32_t>(c.rasterEdge);
        builder.MutateTiff([edge](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
            for (uint16_t tag : {uint16_t{1003}, uint16_t{1004}}) {
                t.Ifd(l.maker).Remove(tag);
                t.Ifd(l.maker).Add(tag, rawgen::kLong, {edge});
            }
        });
    }
    return builder.Build();
}

std::string FileName(size_t index) { return std::string("T").append(std::to_string(1000 + index)).append(".TIF"); }
std::string OutputName(size_t index, uint32_t threads)
{
    return "render-" + std::to_string(index) + "-" + std::to_string(threads) + ".bin";
}

// What one child renders of one file: every render's settings, status, strip sizes and bytes.
class Recorder {
public:
    explicit Recorder(SdkImageDescriptor& image) : image_(image) {}

    bool Render(const std::string& what, uint32_t bytes)
    {
        StripSink sink(bytes, 0xAA, true);
        SdkImageBuffer record = sink.Record();
        const int32_t status = DCGetImage(&image_, &record, nullptr);
        out_ += what + " bytes " + std::to_string(bytes) + " status " + std::to_string(status) + " strips";
        for (uint32_t strip : sink.StripBytes()) out_.append(" ").append(std::to_string(strip));
        out_ += "\n";
        const std::vector<uint8_t> joined = sink.Joined();
        out_.append(joined.begin(), joined.end());
        out_ += "\n";
        if (status != 0)
            return Fail(what + " buffer " + std::to_string(bytes) + ": DCGetImage gave " + std::to_string(status));
        if (joined.empty()) return Fail(what + ": no strips");
        return true;
    }
    bool Fail(const std::string& why)
    {
        error_ = why;
        return false;
    }
    uint32_t WholeBytes() const { return image_.geometry.outputBytes; }
    uint32_t RowBytes() const { return image_.geometry.outputBytes / image_.geometry.outputHeight; }
    const std::string& Output() const { return out_; }
    const std::string& Error() const { return error_; }

private:
    SdkImageDescriptor& image_;
    std::string out_;
    std::string error_;
};

// Whole-image renders (one strip, whose stages split their rows over the pool) and renders of
// 10-row strips (several strips at a time) of each setting.
bool RenderBoth(Recorder& r, const std::string& what)
{
    return r.Render(what, r.WholeBytes()) && r.Render(what, 10 * r.RowBytes());
}

bool RenderAll(Recorder& r, SdkImageDescriptor& image, bool everySetting)
{
    if (DCSetExtension(&image, 23, 100, 0, 0, 0, 0) != 0) return r.Fail("noise and chroma filters refused");
    const bool colour = image.colorFlag != 0;
    const std::vector<int32_t> types = colour ? std::vector<int32_t>{4, 12, 0} : std::vector<int32_t>{2, 16};
    for (int32_t type : everySetting ? types : std::vector<int32_t>{types.front()}) {
        if (DCSetImageType(&image, type) != 0) return r.Fail("type " + std::to_string(type) + " refused");
        const bool first = type == types.front();
        for (int32_t rotation : first ? std::vector<int32_t>{0, 90} : std::vector<int32_t>{270}) {
            if (DCSetRotateType(&image, static_cast<float>(rotation)) != 0) return r.Fail("rotation refused");
            if (!RenderBoth(r, "type " + std::to_string(type) + " rotation " + std::to_string(rotation))) return false;
        }
        if (DCSetRotateType(&image, 0.0f) != 0) return r.Fail("rotation 0 refused");
    }
    if (!everySetting) return true;
    if (DCSetImageType(&image, types.front()) != 0 || DCSetSubSample(&image, 2) != 0)
        return r.Fail("sub-sample refused");
    return RenderBoth(r, "sub-sample 2");
}

// In the child: opens the driver on a pool of `threads` and writes one output file per file.
int RenderInChild(const ScratchFolder& folder, uint32_t threads)
{
    setenv("TETHRIX_RENDER_THREADS", std::to_string(threads).c_str(), 1);
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    if (DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER) != DC_STATUS_OPENED_WITH_DEFAULTS) return 2;
    SdkSourceDescriptor source{};
    source.type = DC_DESCRIPTOR_FOLDER;
    std::snprintf(source.location.path, sizeof source.location.path, "%s", folder.Path().c_str());
    if (DCOpenSource(&source) != 0) return 3;
    int result = 0;
    for (size_t k = 0; k < std::size(kFiles) && result == 0; ++k) {
        SdkImageDescriptor image{};
        if (DCOpenImage(&source, -1, FileName(k).c_str(), &image) != 0) {
            folder.Write(OutputName(k, threads), "opening refused");
            result = 4;
            break;
        }
        Recorder recorder(image);
        const bool ok = RenderAll(recorder, image, kFiles[k].rasterEdge < 0);
        folder.Write(OutputName(k, threads), ok ? recorder.Output() : "failed: " + recorder.Error());
        if (!ok) result = 5;
        DCCloseImage(&image);
    }
    DCCloseSource(&source);
    while (DCCloseDriver() == 0) {
    }
    return result;
}

// The parent never loads a pool of its own, so each child starts from a process without threads.
int RunChild(const ScratchFolder& folder, uint32_t threads)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(RenderInChild(folder, threads));
    if (child < 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What a failed child wrote in place of its renders.
std::string Failures(const ScratchFolder& folder, uint32_t threads)
{
    std::string text;
    for (size_t k = 0; k < std::size(kFiles); ++k) {
        const std::string out = ScratchFolder::Read(folder / OutputName(k, threads));
        if (out.rfind("fail", 0) == 0 || out.rfind("opening", 0) == 0)
            text += std::string(kFiles[k].name) + ": " + out + "; ";
    }
    return text;
}

TEST(RenderThreadsV30, EveryPoolGivesTheSameBytes)
{
    ScratchFolder folder;
    for (size_t k = 0; k < std::size(kFiles); ++k) {
        const std::vector<uint8_t> file = Build(kFiles[k]);
        folder.Write(FileName(k), std::string(file.begin(), file.end()));
    }
    for (uint32_t threads : kPools)
        ASSERT_EQ(RunChild(folder, threads), 0)
            << "the child rendering on " << threads << " threads: " << Failures(folder, threads);

    for (size_t k = 0; k < std::size(kFiles); ++k) {
        SCOPED_TRACE(kFiles[k].name);
        const std::string one = ScratchFolder::Read(folder / OutputName(k, 1));
        ASSERT_GT(one.size(), 1000u);
        for (uint32_t threads : kPools) {
            const std::string many = ScratchFolder::Read(folder / OutputName(k, threads));
            EXPECT_EQ(many.size(), one.size()) << threads << " threads";
            EXPECT_TRUE(many == one) << threads << " threads";
        }
    }
}

}  // namespace
