// The first open of a camera raw image over an in-process plug-in table whose image attributes
// are the fuzz bytes: an attribute table as SimRaw files carry it ("SATT", version, count, then
// records {u32 id, u16 type, u16 flags, u32 count, u32 bytes, data padded to 4}). The flags
// script the plug-in: 1 its info fails, 2 its value read fails, 4 it reports more elements than
// it has, 8 writes of it fail. Whatever the attributes, the open answers 0 or 1701, nothing is
// read or written outside a buffer, and the close lets every reference go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "camera_images/proimage/ProImage.h"
#include "foundation/OrxErrp.h"
#include "imaging/ImagePool.h"
#include "platform/ByteOrder.h"

using namespace PictavelCore;

namespace {

struct Record {
    uint32_t id = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

std::vector<Record> g_records;
int32_t g_liveRefs = 0;

void Require(bool condition) {
    if (!condition) std::abort();
}

void Parse(const uint8_t* data, size_t size) {
    g_records.clear();
    size_t at = size >= 12 && std::memcmp(data, "SATT", 4) == 0 ? 12 : 0;
    while (size - at >= 16 && g_records.size() < 512) {
        Record r;
        r.id = Platform::LoadLittle32(data + at);
        r.type = Platform::LoadLittle16(data + at + 4);
        r.flags = Platform::LoadLittle16(data + at + 6);
        r.count = Platform::LoadLittle32(data + at + 8);
        const size_t bytes = Platform::LoadLittle32(data + at + 12);
        at += 16;
        const size_t taken = bytes < size - at ? bytes : size - at;
        r.data.assign(data + at, data + at + taken);
        at += (taken + 3) / 4 * 4 < size - at ? (taken + 3) / 4 * 4 : size - at;
        g_records.push_back(std::move(r));
    }
}

const Record* Find(int32_t id) {
    for (const Record& r : g_records)
        if (int32_t(r.id) == id) return &r;
    return nullptr;
}

// The element size the image reads each attribute with; a plug-in honours the room in those.
size_t ElementSize(int32_t id) {
    switch (id) {
        case 300:
        case 301:
        case 302:
        case 303:
        case 304:
        case 305:
        case 306:
        case 321:
        case 322:
        case 323:
        case 324:
        case 325:
        case 326:
        case 327:
        case 328:
        case 329:
        case 331:
        case 332:
            return 2;
        case 1923:
        case 1928:
            return 16;
        case 525:
        case 526:
        case 501:
        case 502:
        case 503:
        case 527:
        case 531:
        case 524:
        case 1900:
        case 1903:
        case 1905:
        case 1845:
            return 1;
        default:
            return 4;
    }
}

QLNXStatus Initialize(int32_t, QLNXRef* session) {
    *session = 1;
    return 0;
}
QLNXStatus Terminate(QLNXRef) { return 0; }
QLNXStatus FreeRef(QLNXRef) {
    --g_liveRefs;
    return 0;
}
QLNXStatus AllocImage(QLNXRef, QLNXRef, QLNXRef* image) {
    ++g_liveRefs;
    *image = 2;
    return 0;
}
QLNXStatus Info(QLNXRef, int32_t id, int32_t* type, int32_t* count) {
    const Record* r = Find(id);
    if (!r || (r->flags & 1)) {
        *type = *count = 0;
        return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    }
    *type = r->type;
    *count = int32_t(r->flags & 4 ? r->count * 2 + 1 : r->count);
    return 0;
}
QLNXStatus Value(QLNXRef, int32_t id, int32_t* count, void* buffer) {
    const Record* r = Find(id);
    if (!r || (r->flags & 2) || *count < 0) {
        *count = 0;
        return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    }
    const size_t element = ElementSize(id);
    const size_t held = r->data.size() / element;
    const size_t n = size_t(*count) < held ? size_t(*count) : held;
    if (n) std::memcpy(buffer, r->data.data(), n * element);
    *count = int32_t(r->flags & 4 ? n + 5 : n);
    return 0;
}
QLNXStatus Set(QLNXRef, int32_t id, int32_t, int32_t count, const void* value) {
    Require(count >= 0 && (count == 0 || value != nullptr));
    const Record* r = Find(id);
    return r && (r->flags & 8) ? QLNX_INVALID_VALUE : 0;
}

OrxRef<BBPlugIn> FakePlugIn() {
    OrxRef<BBPlugIn> plugin(new BBPlugIn(OrxRef<LoadableModule>()));
    plugin->QLNXInitialize = &Initialize;
    plugin->QLNXTerminate = &Terminate;
    plugin->QLNXFreeRef = &FreeRef;
    plugin->QLNXAllocImage = &AllocImage;
    plugin->QLNXGetAttributeInfo = &Info;
    plugin->QLNXGetAttributeValue = &Value;
    plugin->QLNXSetAttributeValue = &Set;
    return plugin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Parse(data, size);
    static const OrxRef<BBPlugIn> plugin = FakePlugIn();
    g_liveRefs = 1;  // the handed-in IO reference
    {
        OrxRef<ProImage> image(new ProImage(FilePathSpec(), plugin, 1, 1));
        const int32_t status = image->Open();
        Require(status == 0 || status == 1701);
        Require(image->IsOpen() == (status == 0));
        if (status == 0) {
            const auto resolutions = image->GetResolutions();
            Require(!resolutions.empty() && resolutions.begin()->second.Width() > 0);
            (void)image->GetComment();
            try {
                image->SetParmsInImageForLinearRendering(image->GetProcessParam());
            } catch (const OrxErrp& error) {
                Require(error->GetCode() == 1401);
            }
        }
    }
    Require(g_liveRefs == 0);
    delete ImagePool::Peek();
    return 0;
}
