#include "sdk_base/colour/SdkColorManager.h"

#include <climits>
#include <cstring>
#include <new>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkColorManager* SdkColorManager::s_manager = nullptr;
uint32_t SdkColorManager::s_context = 0;
uint32_t SdkColorManager::s_nextId = 1;

namespace {

constexpr int32_t kKinds = 5;

SdkColorCacheControl DefaultControl() {
    SdkColorCacheControl control{};
    control.total = 12;
    for (uint16_t& limit : control.perKind) limit = 3;
    return control;
}

}  // namespace

int32_t ModeToSlot(int32_t mode) {
    switch (mode) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        default:
            return 0;
    }
}

SdkColorManager::SdkColorManager() : control_(DefaultControl()) {}

SdkColorManager::~SdkColorManager() { DestroyAll(); }

SdkColorManager* SdkColorManager::Instance() {
    if (!s_manager) s_manager = new (std::nothrow) SdkColorManager();
    return s_manager;
}

SdkColorManager* SdkColorManager::Peek() { return s_manager; }

SdkStatus SdkColorManager::Open(uint32_t* context, int32_t* libraryStatus) {
    if (IsOpen()) return sdk_status::kColorAlreadyOpen;
    SdkColorManager* manager = Instance();
    if (!manager) return sdk_status::kColorInitFailed;
    SdkStatus status = manager->library_.Load(SdkColorLibrary::kFileName);
    uint32_t created = 0;
    if (status == sdk_status::kOk) {
        int32_t library = manager->library_.Procs().SpInitialize(&created, nullptr, nullptr);
        if (libraryStatus) *libraryStatus = library;
        if (library != 0 || created == 0) status = sdk_status::kColorInitFailed;
    }
    if (status != sdk_status::kOk) {
        // Nothing stays loaded after a failed open.
        delete s_manager;
        s_manager = nullptr;
        return status;
    }
    s_context = created;
    if (context) *context = created;
    return sdk_status::kOk;
}

SdkStatus SdkColorManager::Close(uint32_t context, int32_t* libraryStatus) {
    if (!IsOpen()) return sdk_status::kColorNotOpen;
    SdkStatus result = context == s_context ? sdk_status::kOk : sdk_status::kColorWrongContext;
    SdkColorManager* manager = s_manager;
    if (!manager) {
        s_context = 0;
        return sdk_status::kColorUnloadWithoutManager;
    }
    manager->DestroyAll();
    int32_t library = manager->library_.Procs().SpTerminate(&s_context);
    if (libraryStatus) *libraryStatus = library;
    s_context = 0;
    SdkStatus unload = manager->library_.Unload();
    delete manager;
    s_manager = nullptr;
    return result != sdk_status::kOk ? result : unload;
}

SdkColorTransform* SdkColorManager::Find(uint32_t id) {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

void SdkColorManager::FreeTransform(SdkColorTransform& object) {
    if (object.transform && library_.Loaded()) library_.Procs().SpXformFree(&object.transform);
    object.transform = 0;
}

void SdkColorManager::DestroyAll() {
    for (auto& entry : objects_) FreeTransform(*entry.second);
    objects_.clear();
}

// --- profiles -------------------------------------------------------------------

SdkStatus SdkColorManager::LoadTransform(SdkColorTransform& object, int32_t* libraryStatus) {
    const SdkColorLibraryProcs& lib = library_.Procs();
    if (object.transform) return sdk_status::kColorAlreadyLoaded;
    uint32_t profile = 0;
    int32_t status = lib.SpProfileLoadProfile(object.context, object.path, &object.loadRecord, &profile);
    if (status != 0 || profile == 0) {
        *libraryStatus = status;
        return sdk_status::kColorLoadProfileFailed;
    }
    int32_t direction = object.kind == 3 ? 1 : 2;
    SdkStatus result = sdk_status::kOk;
    status = lib.SpXformGet(profile, object.variant, direction, &object.transform);
    if (status != 0) {
        *libraryStatus = status;
        object.transform = 0;
        result = sdk_status::kColorXformGetFailed;
    }
    int32_t freed = lib.SpProfileFree(&profile);
    if (freed != 0 && result != sdk_status::kOk) return sdk_status::kColorProfileFreeFailed;
    if (result != sdk_status::kOk) return result;
    status = lib.SpXformGetChannels(object.transform, &object.inputs, &object.outputs);
    if (status != 0) {
        *libraryStatus = status;
        FreeTransform(object);
        return sdk_status::kColorChannelsFailed;
    }
    return sdk_status::kOk;
}

SdkStatus SdkColorManager::LoadNewProfile(SdkColorTransform& object, const char* path, int32_t variant,
                                          int32_t* libraryStatus) {
    if (variant < 0 || variant > 4) return sdk_status::kColorBadVariant;
    std::memset(&object.header, 0, sizeof object.header);
    if (object.kind == 1 || object.kind == 2) return sdk_status::kColorProfileIntoTransform;
    if (object.kind < 1 || object.kind > 7) return sdk_status::kColorBadKind;
    object.variant = variant;
    std::memset(object.path, 0, sizeof object.path);
    std::strncpy(object.path, path, sizeof object.path - 1);
    int32_t status = library_.Procs().SpProfileLoadHeader(object.path, &object.loadRecord, &object.header);
    if (status != 0) {
        *libraryStatus = status;
        return sdk_status::kColorLoadHeaderFailed;
    }
    return LoadTransform(object, libraryStatus);
}

SdkStatus SdkColorManager::LoadProfile(const char* path, int32_t kind, int32_t variant, SdkProfileRecord* record,
                                       SdkProfileHeader* header, uint32_t* id, int32_t* libraryStatus) {
    int32_t ignored = 0;
    if (!libraryStatus) libraryStatus = &ignored;
    *libraryStatus = 0;
    if (id) *id = 0;
    if (kind < 3 || kind > 7) return sdk_status::kNullImageDescriptor;
    if (!path) return sdk_status::kOk;
    if (strnlen(path, SdkColorTransform::kPathSize) >= size_t(SdkColorTransform::kPathSize))
        return sdk_status::kInvalid;
    if (record) std::memset(record, 0, sizeof *record);
    if (header) std::memset(header, 0, sizeof *header);
    SdkColorTransform* found = nullptr;
    for (auto& entry : objects_) {
        if (entry.second->SameProfile(kind, variant, path)) {
            found = entry.second.get();
            break;
        }
    }
    if (!found) {
        std::unique_ptr<SdkColorTransform> object(new (std::nothrow) SdkColorTransform(this, s_context, kind));
        if (!object) return sdk_status::kColorNoMemory;
        SdkStatus status = LoadNewProfile(*object, path, variant, libraryStatus);
        if (status != sdk_status::kOk) {
            FreeTransform(*object);
            return status;
        }
        object->id = s_nextId++;
        found = object.get();
        objects_.emplace(object->id, std::move(object));
    }
    Stamp(*found);
    if (record) *record = found->Record();
    if (header) std::memcpy(header, &found->header, sizeof *header);
    if (id) *id = found->id;
    Trim();
    return sdk_status::kOk;
}

SdkStatus SdkColorManager::GetProfileInfo(const SdkImageColorRecord& image, int32_t kind, char* path,
                                          SdkProfileRecord* record, SdkProfileHeader* header) {
    if (kind < 3 || kind > 7) return sdk_status::kNullImageDescriptor;
    SdkColorTransform* object = Find(image.ids[kind]);
    if (!object) {
        if (path) std::memset(path, 0, SdkColorTransform::kPathSize);
        if (record) std::memset(record, 0, sizeof *record);
        return sdk_status::kOk;
    }
    if (path) std::memcpy(path, object->path, SdkColorTransform::kPathSize);
    if (record) *record = object->Record();
    if (header) std::memcpy(header, &object->header, sizeof *header);
    return sdk_status::kOk;
}

// --- image transforms -----------------------------------------------------------

SdkStatus SdkColorManager::EnsureLoaded(SdkColorTransform* object, int32_t* libraryStatus) {
    if (!object || !object->IsProfile()) return sdk_status::kColorNoTransform;
    if (object->Loaded()) return sdk_status::kOk;
    return LoadTransform(*object, libraryStatus);
}

SdkStatus SdkColorManager::Combine(SdkImageColorRecord* image, int32_t slot, SdkColorTransform& input,
                                   SdkColorTransform* intermediate, SdkColorTransform& output) {
    const int32_t kind = slot;  // slot 1 holds kind 1, slot 2 kind 2
    SdkColorTransform* target = Find(image->ids[slot]);
    bool reuse = target && target->kind == kind && target->inputId == input.id && target->outputId == output.id &&
                 target->intermediateId == (intermediate ? intermediate->id : 0);
    std::unique_ptr<SdkColorTransform> created;
    if (!reuse) {
        created.reset(new (std::nothrow) SdkColorTransform(this, s_context, kind));
        if (!created) return sdk_status::kColorNoMemory;
        target = created.get();
    }
    uint32_t parts[3] = {input.transform, 0, 0};
    int32_t count = 1;
    if (intermediate) parts[count++] = intermediate->transform;
    parts[count++] = output.transform;
    int32_t failIndex = 0;
    int32_t status = library_.Procs().SpCombineXforms(count, parts, &target->transform, &failIndex, nullptr, nullptr);
    if (status != 0) {
        image->lastStatus = status;
        target->transform = 0;
        constexpr SdkStatus kCombineFailures[] = {sdk_status::kColorCombineFirst, sdk_status::kColorCombineSecond,
                                                  sdk_status::kColorCombineThird};
        if (failIndex >= 1 && failIndex <= 3) return kCombineFailures[failIndex - 1];
        return sdk_status::kColorCombineOther;
    }
    target->spaceA = input.Record().spaceA;
    target->spaceB = output.Record().spaceB;
    target->inputs = input.inputs;
    target->outputs = output.outputs;
    target->inputId = input.id;
    target->outputId = output.id;
    target->intermediateId = intermediate ? intermediate->id : 0;
    if (created) {
        created->id = s_nextId++;
        objects_.emplace(created->id, std::move(created));
    }
    Stamp(input);
    if (intermediate) Stamp(*intermediate);
    Stamp(output);
    Stamp(*target);
    image->ids[slot] = target->id;
    return sdk_status::kOk;
}

// A combined transform serves only while the image's input, intermediate and output slots
// still hold the profiles it was made from: a changed intermediate (slot 6) leaves the
// transform of mode 2 in its slot, and it must not convert with the old chain.
bool SdkColorManager::BuiltFromCurrentSlots(const SdkImageColorRecord& image, const SdkColorTransform& combined) {
    if (combined.IsProfile()) return true;
    const int32_t outputSlot = image.mode == 2 ? 4 : 5;
    return combined.inputId == image.ids[3] && combined.intermediateId == image.ids[6] &&
           combined.outputId == image.ids[outputSlot];
}

SdkStatus SdkColorManager::PrepareImageTransform(SdkImageColorRecord* image) {
    if (!image) return sdk_status::kColorNullRecord;
    const int32_t slot = ModeToSlot(image->mode);
    if (slot == 0) return sdk_status::kColorInputProfileMissing;  // no transform can be built for the mode
    SdkColorTransform* current = Find(image->ids[slot]);
    if (current && current->Loaded() && BuiltFromCurrentSlots(*image, *current)) {
        Stamp(*current);
        return image->lastStatus != 0 ? sdk_status::kColorLibraryReported : sdk_status::kOk;
    }
    int32_t libraryStatus = 0;
    SdkColorTransform* input = Find(image->ids[3]);
    SdkStatus status = EnsureLoaded(input, &libraryStatus);
    if (libraryStatus) image->lastStatus = libraryStatus;
    if (status != sdk_status::kOk) return sdk_status::kColorInputProfileMissing;
    if (image->mode == 4) {
        Stamp(*input);
        return image->lastStatus != 0 ? sdk_status::kColorLibraryReported : sdk_status::kOk;
    }
    SdkColorTransform* intermediate = Find(image->ids[6]);
    if (intermediate) {
        status = EnsureLoaded(intermediate, &libraryStatus);
        if (libraryStatus) image->lastStatus = libraryStatus;
        if (status != sdk_status::kOk) return sdk_status::kColorNoTransform;
    }
    const int32_t outputSlot = image->mode == 2 ? 4 : 5;
    SdkColorTransform* output = Find(image->ids[outputSlot]);
    if (!output || !output->IsProfile()) return sdk_status::kColorNoTransform;
    status = EnsureLoaded(output, &libraryStatus);
    if (libraryStatus) image->lastStatus = libraryStatus;
    if (status != sdk_status::kOk)
        return image->mode == 2 ? sdk_status::kColorOutputProfile2Missing : sdk_status::kColorOutputProfile3Missing;
    status = Combine(image, slot, *input, intermediate, *output);
    if (status != sdk_status::kOk) return status;
    return image->lastStatus != 0 ? sdk_status::kColorLibraryReported : sdk_status::kOk;
}

SdkStatus SdkColorManager::ApplyImageTransform(SdkImageColorRecord* image, uint8_t* plane1, uint8_t* plane2,
                                               uint8_t* plane3, uint8_t* plane4, uint32_t pixels1, uint32_t rows,
                                               uint32_t pixels2, uint32_t pixels3) {
    if (!image) return sdk_status::kColorNullRecord;
    const int32_t slot = ModeToSlot(image->mode);
    if (slot == 0) return sdk_status::kColorBadMode;
    SdkColorTransform* object = Find(image->ids[slot]);
    if (!object || !object->Loaded()) return sdk_status::kColorNoTransform;
    if (object->outputs > 4 || (object->outputs == 4 && !plane4)) return sdk_status::kMissingBuffer;
    if (!image->sampleFormat) return sdk_status::kColorBadSampleFormat;
    int32_t sourceType = 0;
    switch (*image->sampleFormat) {
        case 0:
            sourceType = kColorSample16;
            break;
        case 1:
        case 3:
            sourceType = kColorSample12In16;
            break;
        default:
            return sdk_status::kColorBadSampleFormat;
    }
    uint64_t pixels = uint64_t(pixels1) + pixels2 + pixels3;
    if (pixels > uint64_t(INT32_MAX / 2) || rows > uint32_t(INT32_MAX)) return sdk_status::kColorEvaluateFailed;
    ColorPixelLayout source{};
    source.sampleType = sourceType;
    source.columns = static_cast<int32_t>(pixels);
    source.rows = static_cast<int32_t>(rows);
    source.pixelStep = 2;
    source.rowStep = static_cast<int32_t>(pixels * 2);
    source.channels = 3;
    uint8_t* planes[4] = {plane1, plane2, plane3, plane4};
    for (int k = 0; k < 3; ++k) source.channel[k] = planes[k];
    ColorPixelLayout destination = source;
    destination.sampleType = kColorSample16;
    destination.channels = object->outputs;
    for (int k = 0; k < 10; ++k) destination.channel[k] = k < object->outputs ? planes[k] : nullptr;
    int32_t status = library_.Procs().SpEvaluate(object->transform, &source, &destination, nullptr, nullptr);
    if (status != 0) {
        image->lastStatus = status;
        return sdk_status::kColorEvaluateFailed;
    }
    Stamp(*object);
    return sdk_status::kOk;
}

SdkStatus SdkColorManager::ReleaseImageTransform(SdkImageColorRecord* image) {
    if (!image) return sdk_status::kColorNullRecord;
    if (ModeToSlot(image->mode) == 0) return sdk_status::kColorBadMode;
    Trim();
    return sdk_status::kOk;
}

// --- cache ----------------------------------------------------------------------

SdkColorTransform* SdkColorManager::LeastRecentlyUsed(int32_t kind) {
    SdkColorTransform* oldest = nullptr;
    for (auto& entry : objects_) {
        SdkColorTransform& object = *entry.second;
        if (!object.Loaded() || (kind != 0 && object.kind != kind)) continue;
        if (!oldest || object.stamp < oldest->stamp) oldest = &object;
    }
    return oldest;
}

SdkColorCacheStats SdkColorManager::SenseCache() {
    SdkColorCacheStats stats{};
    for (auto& entry : objects_) {
        const SdkColorTransform& object = *entry.second;
        if (!object.Loaded() || object.kind < 1 || object.kind > kKinds) continue;
        ++stats.perKind[object.kind - 1];
        ++stats.total;
    }
    return stats;
}

bool SdkColorManager::EvictOverKindLimits() {
    SdkColorCacheStats stats = SenseCache();
    bool freed = false;
    for (int32_t kind = 1; kind <= kKinds; ++kind) {
        if (stats.perKind[kind - 1] <= control_.perKind[kind - 1]) continue;
        if (SdkColorTransform* victim = LeastRecentlyUsed(kind)) {
            FreeTransform(*victim);
            freed = true;
        }
    }
    return freed;
}

bool SdkColorManager::EvictOverTotal() {
    if (SenseCache().total <= control_.total) return false;
    SdkColorTransform* victim = LeastRecentlyUsed(0);
    if (!victim) return false;
    FreeTransform(*victim);
    return true;
}

void SdkColorManager::Trim() {
    for (int pass = 0; pass < 100 && EvictOverKindLimits(); ++pass) {
    }
    for (int pass = 0; pass < 100 && EvictOverTotal(); ++pass) {
    }
}

void SdkColorManager::SetCacheControl(const SdkColorCacheControl& control) {
    control_ = control;
    bool anyLimit = control.total != 0;
    for (uint16_t limit : control.perKind) anyLimit = anyLimit || limit != 0;
    if (anyLimit) {
        Trim();
    } else {
        DestroyAll();
    }
}

SdkStatus SdkColorManager::GetErrorText(int32_t code, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return sdk_status::kOk;
    int32_t length = size > uint32_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
    return library_.Procs().SpGetErrorText(code, buffer, length) == 0 ? sdk_status::kOk : sdk_status::kColorNoErrorText;
}

}  // namespace TethrixSdk
