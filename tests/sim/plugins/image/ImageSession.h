#pragma once
// A simulated driver module with one session, and image references over SimRaw files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/client/SimPlugin.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/foundation/InterleavedRgbLayout.h"

namespace imagetest {

// A SimRaw picture of a preset; `change` edits its attribute table before it is written.
inline std::vector<uint8_t> Picture(const std::string& preset, int32_t width = 64, int32_t height = 48,
                                    const std::function<void(simraw::SimRawAttributes&)>& change = {}) {
    simraw::SimRawPicture p;
    p.width = width;
    p.height = height;
    p.model = simraw::SimRawPresets::Model(preset);
    p.attributes = simraw::SimRawPresets::Attributes(preset, p, simraw::SimRawIdentity{});
    if (change) change(p.attributes);
    return simraw::SimRawWriter::Write(p);
}

inline std::string WriteFile(const ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

class ImageSession {
public:
    explicit ImageSession(const std::string& module = "TLXGen4Body.dll") : sim(module) {
        sim.Reset();
        Bind(initialize, "QLNXInitialize");
        Bind(terminate, "QLNXTerminate");
        Bind(freeRef, "QLNXFreeRef");
        Bind(info, "QLNXGetAttributeInfo");
        Bind(get, "QLNXGetAttributeValue");
        Bind(set, "QLNXSetAttributeValue");
        // a reader plug-in has none of these three
        fromFd = sim.Entry<QLNXAllocIORefFromFileHandleRefProc>("QLNXAllocIORefFromFileHandleRef");
        fromPtr = sim.Entry<QLNXAllocIORefFromPtrProc>("QLNXAllocIORefFromPtr");
        allocImage = sim.Entry<QLNXAllocImageProc>("QLNXAllocImage");
        Bind(byPath, "QLNXAllocImageByPath");
        Bind(rectangle, "QLNXGetImageRectangle");
        Bind(balance, "QLNXSampleBalance");
        Bind(kelvin, "QLNXSampleBalanceKelvin");
        Bind(save, "QLNXSavePersistentAttributes");
        EXPECT_EQ(initialize(QLNX_MODE_IMAGES, &session), 0);
    }
    ~ImageSession() {
        for (int fd : fds_) ::close(fd);
        if (session) terminate(session);
    }

    // An image reference over a descriptor of the file (opened read-write unless asked not to).
    QLNXRef OverFile(const std::string& path, bool writable = true) {
        const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path;
        fds_.push_back(fd);
        QLNXRef io = 0, image = 0;
        EXPECT_EQ(fromFd(session, fd, &io), 0);
        EXPECT_EQ(allocImage(session, io, &image), 0);
        return image;
    }
    QLNXRef OverMemory(const std::vector<uint8_t>& bytes) {
        QLNXRef io = 0, image = 0;
        EXPECT_EQ(fromPtr(session, bytes.data(), uint32_t(bytes.size()), &io), 0);
        EXPECT_EQ(allocImage(session, io, &image), 0);
        return image;
    }
    int32_t Int(QLNXRef image, int32_t id) {
        int32_t value = -12345, count = 1;
        EXPECT_EQ(get(image, id, &count, &value), 0) << id;
        return value;
    }
    std::vector<int16_t> Triple(QLNXRef image, int32_t id) {
        std::vector<int16_t> v(3, 0);
        int32_t count = 3;
        EXPECT_EQ(get(image, id, &count, v.data()), 0) << id;
        return v;
    }

    qlnxsim::SimPlugin sim;
    QLNXInitializeProc initialize = nullptr;
    QLNXTerminateProc terminate = nullptr;
    QLNXFreeRefProc freeRef = nullptr;
    QLNXGetAttributeInfoProc info = nullptr;
    QLNXGetAttributeValueProc get = nullptr;
    QLNXSetAttributeValueProc set = nullptr;
    QLNXAllocIORefFromFileHandleRefProc fromFd = nullptr;
    QLNXAllocIORefFromPtrProc fromPtr = nullptr;
    QLNXAllocImageProc allocImage = nullptr;
    QLNXAllocImageByPathProc byPath = nullptr;
    QLNXGetImageRectangleProc rectangle = nullptr;
    QLNXSampleBalanceProc balance = nullptr;
    QLNXSampleBalanceKelvinProc kelvin = nullptr;
    QLNXSavePersistentAttributesProc save = nullptr;
    QLNXRef session = 0;

private:
    template <class Proc>
    void Bind(Proc& slot, const char* name) {
        slot = sim.Entry<Proc>(name);
        ASSERT_NE(slot, nullptr) << name;
    }
    std::vector<int> fds_;
};

// Three 16-bit planes of an interleaved RGB buffer of w x h pixels.
struct RgbBuffer {
    RgbBuffer(int32_t w, int32_t h) : width(w), height(h), samples(size_t(w) * size_t(h) * 3, 0xBEEF) {}
    QLNXPlaneLayout Layout() { return InterleavedRgbLayout(samples.data(), width, height); }
    uint16_t At(int32_t x, int32_t y, int32_t c) const {
        return samples[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
    }
    int32_t width;
    int32_t height;
    std::vector<uint16_t> samples;
};

}  // namespace imagetest
