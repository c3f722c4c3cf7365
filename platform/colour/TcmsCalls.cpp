// The calls of the colour layer over the handle table.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/colour/PixelEvaluator.h"
#include "platform/colour/ProfileBytes.h"
#include "platform/colour/StandIns.h"
#include "platform/colour/TagBounds.h"
#include "platform/colour/TagTexts.h"
#include "platform/colour/Tcms.h"
#include "platform/colour/TcmsTransform.h"

namespace Platform::cms {
namespace {

constexpr uint32_t kDescriptionTag = 0x64657363;  // 'desc'

HandleTable& Table() { return HandleTable::Get(); }

std::shared_ptr<TcmsProfile> FindProfile(Handle id) { return Table().Find<TcmsProfile>(id); }
std::shared_ptr<TcmsTransform> FindTransform(Handle id) { return Table().Find<TcmsTransform>(id); }

int32_t Register(std::shared_ptr<TcmsObject> object, Handle* out) {
    Handle id = Table().Add(std::move(object));
    if (id == 0) return kTcmsOutOfMemory;
    *out = id;
    return kTcmsOk;
}

template <class T>
int32_t FreeHandle(Handle* handle) {
    if (!handle) return kTcmsBadArgument;
    if (!Table().Find<T>(*handle)) return kTcmsUnknownHandle;
    Table().Remove(*handle);
    *handle = 0;
    return kTcmsOk;
}

int32_t ReadDescription(const TcmsProfile& profile, std::string* text) {
    auto* mlu = static_cast<cmsMLU*>(cmsReadTag(profile.Lcms(), cmsSigProfileDescriptionTag));
    if (!mlu) return kTcmsTagTypeUnsupported;
    cmsUInt32Number size = cmsMLUgetASCII(mlu, "en", "US", nullptr, 0);
    std::vector<char> buffer(size + 1, '\0');
    if (size > 0) cmsMLUgetASCII(mlu, "en", "US", buffer.data(), size);
    *text = buffer.data();
    return kTcmsOk;
}

int32_t ReadPrivateTag(const TcmsProfile& profile, uint32_t signature, DecodedTag* tag) {
    auto sig = static_cast<cmsTagSignature>(signature);
    cmsUInt32Number size = cmsReadRawTag(profile.Lcms(), sig, nullptr, 0);
    if (size == 0) return kTcmsTagTypeUnsupported;
    std::vector<uint8_t> raw;
    try {
        raw.resize(size);
    } catch (const std::bad_alloc&) {
        return kTcmsOutOfMemory;
    }
    cmsUInt32Number got = cmsReadRawTag(profile.Lcms(), sig, raw.data(), size);
    return DecodeRawTag(raw.data(), got, tag);
}

}  // namespace

int32_t Initialize(Handle* instance, const void* reserved1, const void* reserved2) {
    if (int32_t injected = InjectedFailure(Call::kInitialize)) return injected;
    if (!instance || reserved1 || reserved2) return kTcmsBadArgument;
    std::shared_ptr<TcmsInstance> created;
    try {
        created = std::make_shared<TcmsInstance>();
    } catch (const std::bad_alloc&) {
        return kTcmsOutOfMemory;
    }
    if (!created->Valid()) return kTcmsOutOfMemory;
    return Register(created, instance);
}

int32_t Terminate(Handle* instance) {
    if (int32_t injected = InjectedFailure(Call::kTerminate)) return injected;
    return FreeHandle<TcmsInstance>(instance);
}

int32_t LoadProfile(Handle instance, const char* path, const SpLoadRecord*, Handle* profile) {
    if (int32_t injected = InjectedFailure(Call::kLoadProfile)) return injected;
    if (!profile) return kTcmsBadArgument;
    auto owner = Table().Find<TcmsInstance>(instance);
    if (!owner) return kTcmsUnknownHandle;
    std::vector<uint8_t> bytes;
    int32_t status = ReadProfileFile(path, kWholeFile, &bytes);
    if (status != kTcmsOk) return status;
    std::shared_ptr<TcmsProfile> loaded;
    status = MakeProfile(owner, bytes.data(), bytes.size(), &loaded);
    if (status != kTcmsOk) return status;
    return Register(loaded, profile);
}

int32_t LoadProfileFromBuffer(Handle instance, const void* bytes, uint32_t length, Handle* profile) {
    if (int32_t injected = InjectedFailure(Call::kLoadProfileFromBuffer)) return injected;
    if (!profile || !bytes) return kTcmsBadArgument;
    auto owner = Table().Find<TcmsInstance>(instance);
    if (!owner) return kTcmsUnknownHandle;
    std::shared_ptr<TcmsProfile> loaded;
    int32_t status = MakeProfile(owner, static_cast<const uint8_t*>(bytes), length, &loaded);
    if (status != kTcmsOk) return status;
    return Register(loaded, profile);
}

int32_t FreeProfile(Handle* profile) {
    if (int32_t injected = InjectedFailure(Call::kFreeProfile)) return injected;
    return FreeHandle<TcmsProfile>(profile);
}

int32_t GetProfileSize(Handle profile, uint32_t* size) {
    if (int32_t injected = InjectedFailure(Call::kGetProfileSize)) return injected;
    if (!size) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    *size = static_cast<uint32_t>(p->Bytes().size());
    return kTcmsOk;
}

int32_t SaveProfileToBuffer(Handle profile, void* buffer, uint32_t size) {
    if (int32_t injected = InjectedFailure(Call::kSaveProfileToBuffer)) return injected;
    if (!buffer) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    if (size < p->Bytes().size()) return kTcmsBufferTooSmall;
    std::memcpy(buffer, p->Bytes().data(), p->Bytes().size());
    return kTcmsOk;
}

int32_t GetProfileHeader(Handle profile, SpHeaderRecord* header) {
    if (int32_t injected = InjectedFailure(Call::kGetProfileHeader)) return injected;
    if (!header) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    DecodeHeaderRecord(p->Bytes().data(), header);
    return kTcmsOk;
}

int32_t TagExists(Handle profile, uint32_t signature, uint16_t* present) {
    if (int32_t injected = InjectedFailure(Call::kTagExists)) return injected;
    if (!present) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    *present = cmsIsTag(p->Lcms(), static_cast<cmsTagSignature>(signature)) ? 1 : 0;
    return kTcmsOk;
}

int32_t GetTag(Handle profile, uint32_t signature, SpTagRecord* tag) {
    if (int32_t injected = InjectedFailure(Call::kGetTag)) return injected;
    if (!tag) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    if (!cmsIsTag(p->Lcms(), static_cast<cmsTagSignature>(signature))) return kTcmsTagAbsent;
    DecodedTag decoded;
    int32_t status = kTcmsOk;
    if (signature == kDescriptionTag) {
        // lcms2 reads the text itself: counts that claim more than the tag holds never reach it.
        std::string why;
        if (TagBounds::FirstOverrun(p->Bytes().data(), p->Bytes().size(), kDescriptionTag, &why) != 0) {
            SetLastDetail(why);
            return kTcmsTagTypeUnsupported;
        }
        uint8_t type[4] = {};
        cmsReadRawTag(p->Lcms(), cmsSigProfileDescriptionTag, type, sizeof type);
        decoded.type = Platform::LoadBig32(type);
        decoded.isText = true;
        status = ReadDescription(*p, &decoded.text);
    } else {
        status = ReadPrivateTag(*p, signature, &decoded);
    }
    if (status != kTcmsOk) return status;
    std::memset(tag, 0, sizeof *tag);
    tag->signature = signature;
    tag->type = decoded.type;
    if (!decoded.isText) {
        tag->value.number = decoded.number;
        return kTcmsOk;
    }
    return TagTexts::Get().Attach(decoded.text, tag);
}

int32_t FreeTag(SpTagRecord* tag) {
    if (int32_t injected = InjectedFailure(Call::kFreeTag)) return injected;
    if (!tag) return kTcmsBadArgument;
    TagTexts::Get().Release(tag);
    std::memset(tag, 0, sizeof *tag);
    return kTcmsOk;
}

int32_t GetTransform(Handle profile, int32_t variant, int32_t direction, Handle* transform) {
    if (int32_t injected = InjectedFailure(Call::kGetTransform)) return injected;
    if (!transform) return kTcmsBadArgument;
    auto p = FindProfile(profile);
    if (!p) return kTcmsUnknownHandle;
    std::shared_ptr<TcmsTransform> step;
    int32_t status = TcmsTransform::MakeStep(p, variant, direction, &step);
    if (status != kTcmsOk) return status;
    return Register(step, transform);
}

int32_t CombineTransforms(int32_t count, const Handle* transforms, Handle* combined, int32_t* failIndex,
                          const void* reserved1, const void* reserved2) {
    int32_t scriptedIndex = 0;
    if (int32_t injected = InjectedFailure(Call::kCombineTransforms, &scriptedIndex)) {
        if (failIndex) *failIndex = scriptedIndex;
        return injected;
    }
    if (failIndex) *failIndex = 0;
    if (count < 1 || count > 64 || !transforms || !combined || reserved1 || reserved2) return kTcmsBadArgument;
    std::vector<std::shared_ptr<TcmsTransform>> parts;
    for (int32_t i = 0; i < count; ++i) {
        auto part = FindTransform(transforms[i]);
        if (!part) return kTcmsUnknownHandle;
        parts.push_back(std::move(part));
    }
    std::shared_ptr<TcmsTransform> result;
    int32_t status = TcmsTransform::Combine(parts, &result, failIndex);
    if (status != kTcmsOk) return status;
    return Register(result, combined);
}

int32_t GetTransformChannels(Handle transform, int32_t* inputs, int32_t* outputs) {
    if (int32_t injected = InjectedFailure(Call::kGetTransformChannels)) return injected;
    if (!inputs || !outputs) return kTcmsBadArgument;
    auto t = FindTransform(transform);
    if (!t) return kTcmsUnknownHandle;
    *inputs = t->Inputs();
    *outputs = t->Outputs();
    return kTcmsOk;
}

int32_t Evaluate(Handle transform, const ColorPixelLayout* source, const ColorPixelLayout* destination,
                 const void* reserved1, const void* reserved2) {
    if (int32_t injected = InjectedFailure(Call::kEvaluate)) return injected;
    if (!source || !destination || reserved1 || reserved2) return kTcmsBadArgument;
    auto t = FindTransform(transform);
    if (!t) return kTcmsUnknownHandle;
    return PixelEvaluator(*t, *source, *destination).Run();
}

int32_t FreeTransform(Handle* transform) {
    if (int32_t injected = InjectedFailure(Call::kFreeTransform)) return injected;
    return FreeHandle<TcmsTransform>(transform);
}

}  // namespace Platform::cms
