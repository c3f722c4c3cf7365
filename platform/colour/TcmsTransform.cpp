#include "platform/colour/TcmsTransform.h"

#include <new>
#include <string>

#include "platform/colour/TagBounds.h"
#include "platform/colour/TcmsFlags.h"
#include "platform/colour/TcmsInstance.h"
#include "platform/colour/tcms_records.h"

namespace Platform::cms {
namespace {

constexpr int32_t kMaxSteps = 64;

bool KnownSpace(uint32_t space) { return _cmsLCMScolorSpace(static_cast<cmsColorSpaceSignature>(space)) != 0; }

int32_t ChannelsOf(uint32_t space) {
    return static_cast<int32_t>(cmsChannelsOf(static_cast<cmsColorSpaceSignature>(space)));
}

bool Connects(uint32_t out, uint32_t in) { return out == in || (IsConnectionSpace(out) && IsConnectionSpace(in)); }

// lcms2 falls back to the intent-0 table when the intent's own table is missing, so the
// profile serves every intent its direction has a table or a matrix for.
bool ServesIntent(cmsHPROFILE h, cmsUInt32Number intent, int32_t direction) {
    auto used = static_cast<cmsUInt32Number>(direction == 1 ? LCMS_USED_AS_INPUT : LCMS_USED_AS_OUTPUT);
    if (cmsIsIntentSupported(h, intent, used)) return true;
    return cmsIsTag(h, direction == 1 ? cmsSigAToB0Tag : cmsSigBToA0Tag);
}

}  // namespace

bool IsConnectionSpace(uint32_t space) { return space == cmsSigLabData || space == cmsSigXYZData; }

cmsUInt32Number PlainFormat(uint32_t space, int32_t bytes) {
    auto sig = static_cast<cmsColorSpaceSignature>(space);
    return COLORSPACE_SH(_cmsLCMScolorSpace(sig)) | CHANNELS_SH(cmsChannelsOf(sig)) |
           BYTES_SH(static_cast<cmsUInt32Number>(bytes));
}

TcmsTransform::~TcmsTransform() {
    for (auto& entry : built_) {
        if (entry.second) cmsDeleteTransform(entry.second);
    }
    for (cmsHPROFILE link : ownedLinks_) cmsCloseProfile(link);
}

int32_t TcmsTransform::MakeStep(const std::shared_ptr<TcmsProfile>& profile, int32_t variant, int32_t direction,
                                std::shared_ptr<TcmsTransform>* out) {
    if (variant < 0 || variant > 4 || (direction != 1 && direction != 2)) return kTcmsBadArgument;
    // A transform reads whichever tags lcms2 wants of the profile (its tables, curves and texts):
    // a profile with a tag whose counts claim more than it holds serves none.
    std::string why;
    if (TagBounds::FirstOverrun(profile->Bytes().data(), profile->Bytes().size(), 0, &why) != 0) {
        SetLastDetail(why);
        return kTcmsTransformRefused;
    }
    cmsHPROFILE h = profile->Lcms();
    cmsUInt32Number intent = variant == 4 ? cmsGetHeaderRenderingIntent(h) : static_cast<cmsUInt32Number>(variant);
    if (intent > INTENT_ABSOLUTE_COLORIMETRIC) return kTcmsCannotServe;

    TransformStep step;
    step.profile = profile;
    step.intent = intent;
    step.direction = direction;
    uint32_t deviceClass = cmsGetDeviceClass(h);
    uint32_t data = cmsGetColorSpace(h);
    uint32_t pcs = cmsGetPCS(h);
    if (!KnownSpace(data) || !KnownSpace(pcs)) return kTcmsCannotServe;
    if (deviceClass == cmsSigNamedColorClass) return kTcmsCannotServe;
    if (deviceClass == cmsSigLinkClass || deviceClass == cmsSigAbstractClass) {
        if (!cmsIsTag(h, cmsSigAToB0Tag)) return kTcmsCannotServe;
        step.forward = true;
        step.inSpace = data;
        step.outSpace = pcs;
    } else {
        if (!IsConnectionSpace(pcs)) return kTcmsCannotServe;
        if (!ServesIntent(h, intent, direction)) return kTcmsCannotServe;
        step.inSpace = direction == 1 ? data : pcs;
        step.outSpace = direction == 1 ? pcs : data;
    }
    std::shared_ptr<TcmsTransform> transform(new (std::nothrow) TcmsTransform());
    if (!transform) return kTcmsOutOfMemory;
    transform->instance_ = profile->Instance();
    transform->steps_.push_back(step);
    *out = std::move(transform);
    return kTcmsOk;
}

int32_t TcmsTransform::Combine(const std::vector<std::shared_ptr<TcmsTransform>>& parts,
                               std::shared_ptr<TcmsTransform>* out, int32_t* failIndex) {
    std::shared_ptr<TcmsTransform> combined(new (std::nothrow) TcmsTransform());
    if (!combined) return kTcmsOutOfMemory;
    combined->instance_ = parts.front()->instance_;
    for (size_t part = 0; part < parts.size(); ++part) {
        for (const TransformStep& step : parts[part]->steps_) {
            if (!combined->steps_.empty() && !Connects(combined->steps_.back().outSpace, step.inSpace)) {
                if (failIndex) *failIndex = static_cast<int32_t>(part + 1);
                return kTcmsChainDisconnected;
            }
            combined->steps_.push_back(step);
        }
    }
    if (combined->steps_.size() > static_cast<size_t>(kMaxSteps)) return kTcmsBadArgument;
    combined->endsOnLab_ = combined->steps_.back().outSpace == cmsSigXYZData;
    if (!combined->ForFormats(combined->InputFormat(2), combined->OutputFormat(2))) return kTcmsTransformRefused;
    *out = std::move(combined);
    return kTcmsOk;
}

int32_t TcmsTransform::Inputs() const { return ChannelsOf(InputSpace()); }
int32_t TcmsTransform::Outputs() const { return ChannelsOf(OutputSpace()); }
cmsUInt32Number TcmsTransform::InputFormat(int32_t bytes) const { return PlainFormat(InputSpace(), bytes); }
cmsUInt32Number TcmsTransform::OutputFormat(int32_t bytes) const { return PlainFormat(OutputSpace(), bytes); }

cmsHPROFILE TcmsTransform::DirectionLink(const TransformStep& step) {
    cmsContext ctx = instance_->Context();
    cmsHPROFILE device = step.profile->Lcms();
    uint32_t pcsSpace = cmsGetPCS(device);
    cmsHPROFILE pcs = pcsSpace == cmsSigXYZData ? cmsCreateXYZProfileTHR(ctx) : cmsCreateLab4ProfileTHR(ctx, nullptr);
    if (!pcs) return nullptr;
    cmsHPROFILE from = step.direction == 1 ? device : pcs;
    cmsHPROFILE to = step.direction == 1 ? pcs : device;
    cmsHTRANSFORM xf = cmsCreateTransformTHR(ctx, from, PlainFormat(step.inSpace, 2), to, PlainFormat(step.outSpace, 2),
                                             step.intent, cmsFLAGS_NOCACHE);
    cmsHPROFILE link = xf ? cmsTransform2DeviceLink(xf, 4.3, 0) : nullptr;
    if (xf) cmsDeleteTransform(xf);
    cmsCloseProfile(pcs);
    return link;
}

bool TcmsTransform::PrepareChainLocked() {
    if (chainReady_) return true;
    uint32_t current = steps_.front().inSpace;
    for (size_t i = 0; i < steps_.size(); ++i) {
        const TransformStep& step = steps_[i];
        bool usedAsInput = i == 0 || !IsConnectionSpace(current);
        bool wantsInput = step.direction == 1;
        cmsHPROFILE h = step.profile->Lcms();
        if (!step.forward && usedAsInput != wantsInput) {
            h = DirectionLink(step);
            if (!h) return false;
            ownedLinks_.push_back(h);
        }
        chain_.push_back(h);
        intents_.push_back(step.intent);
        current = step.outSpace;
    }
    if (endsOnLab_) {
        // An identity Lab step after the last profile: lcms2 converts XYZ to Lab at the junction.
        cmsHPROFILE lab = cmsCreateLab4ProfileTHR(instance_->Context(), nullptr);
        if (!lab) return false;
        ownedLinks_.push_back(lab);
        chain_.push_back(lab);
        intents_.push_back(INTENT_RELATIVE_COLORIMETRIC);
    }
    chainReady_ = true;
    return true;
}

cmsHTRANSFORM TcmsTransform::ForFormats(cmsUInt32Number inputFormat, cmsUInt32Number outputFormat) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ForFormatsLocked(inputFormat, outputFormat);
}

const CompiledPipeline* TcmsTransform::Compiled() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (compiledTried_) return compiled_.get();
    compiledTried_ = true;
    if (Inputs() != 3 || Outputs() != 3) return nullptr;
    cmsHTRANSFORM reference = ForFormatsLocked(InputFormat(2), OutputFormat(2));
    try {
        if (reference) compiled_ = CompiledPipeline::Build(chain_, intents_, reference);
    } catch (const std::bad_alloc&) {
        compiled_.reset();  // lcms2 serves the chain
    }
    return compiled_.get();
}

cmsHTRANSFORM TcmsTransform::ForFormatsLocked(cmsUInt32Number inputFormat, cmsUInt32Number outputFormat) {
    auto key = std::make_pair(inputFormat, outputFormat);
    auto it = built_.find(key);
    if (it != built_.end()) return it->second;
    if (!PrepareChainLocked()) return nullptr;
    std::vector<cmsBool> bpc(chain_.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(chain_.size(), 1.0);
    cmsHTRANSFORM xf = cmsCreateExtendedTransform(
        instance_->Context(), static_cast<cmsUInt32Number>(chain_.size()), chain_.data(), bpc.data(), intents_.data(),
        adaptation.data(), nullptr, 0, inputFormat, outputFormat, LcmsTransformFlags(inputFormat));
    if (xf) built_.emplace(key, xf);
    return xf;
}

}  // namespace Platform::cms
