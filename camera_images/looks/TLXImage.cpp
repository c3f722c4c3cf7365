#include "camera_images/looks/TLXImage.h"

#include <algorithm>
#include <array>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"

namespace PictavelCore {

namespace {

constexpr const char* kOrigin = "TLXImage::OpenDriver";
constexpr size_t kLooks = 6;

struct LookEntry {
    FixedProfile profile;
    int32_t code;
};

// In the order of TLXImage::Look.
constexpr std::array<LookEntry, kLooks> kLookTable = {{{FixedProfile::kProductLook, 0},
                                                       {FixedProfile::kPortraitLook, 1},
                                                       {FixedProfile::kProductLookReduced, 2},
                                                       {FixedProfile::kPortraitLookReduced, 3},
                                                       {FixedProfile::kProductGrayscale, 0},
                                                       {FixedProfile::kPortraitGrayscale, 1}}};

struct State {
    std::array<OrxRef<TLXSDKLookDesc>, kLooks> descriptors;
    std::vector<std::string> lookList;
    std::vector<std::string> fullList;
    std::vector<std::string> grayscaleList;
};

State& TheState() {
    static State state;
    return state;
}

constexpr TLXImageSdkCalls kRealCalls{DCOpenDriver, DCCloseDriver};

bool OpenedSuccessfully(int32_t status) {
    return status == 0 || status == DC_STATUS_OPENED_WITH_DEFAULTS || status == DC_STATUS_OPENED_WITH_PROFILE;
}

std::string NameOf(TLXImage::Look look) { return TheState().descriptors[static_cast<size_t>(look)]->GetName(); }

void SortIgnoringCase(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(), ColorEngine::NameLessNoCase);
}

}  // namespace

TLXImageSdkCalls& TLXImage::SdkCalls() {
    static TLXImageSdkCalls calls = kRealCalls;
    return calls;
}

void TLXImage::OpenDriver() {
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    if (!OpenedSuccessfully(SdkCalls().openDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER))) {
        ThrowOrxError(kOrigin, 1700, "TLXImage", 231);
    }
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) ThrowOrxError(kOrigin, 1700, "TLXImage", 239);
    if (engine->GetSetupError() != 0) ThrowOrxError(kOrigin, engine->GetSetupError(), "TLXImage", 239);

    State& state = TheState();
    for (size_t i = 0; i < kLooks; ++i) {
        state.descriptors[i] = new TLXSDKLookDesc(FixedProfileNames::Name(kLookTable[i].profile), kLookTable[i].code);
    }
    for (Look look : {Look::kProduct, Look::kPortrait, Look::kProductGrayscale, Look::kPortraitGrayscale}) {
        state.lookList.push_back(NameOf(look));
    }
    for (size_t i = 0; i < kLooks; ++i) state.fullList.push_back(NameOf(static_cast<Look>(i)));
    state.grayscaleList.push_back(NameOf(Look::kProductGrayscale));
    state.grayscaleList.push_back(NameOf(Look::kPortraitGrayscale));
    SortIgnoringCase(state.lookList);
    SortIgnoringCase(state.fullList);
    SortIgnoringCase(state.grayscaleList);
}

void TLXImage::CloseDriver() {
    SdkCalls().closeDriver();
    State& state = TheState();
    for (Look look : {Look::kProduct, Look::kPortrait, Look::kProductReduced, Look::kPortraitReduced}) {
        state.descriptors[static_cast<size_t>(look)].Release();
    }
}

OrxRef<TLXSDKLookDesc> TLXImage::GetDescriptor(Look look) { return TheState().descriptors[static_cast<size_t>(look)]; }

const std::vector<std::string>& TLXImage::GetLookList() { return TheState().lookList; }
const std::vector<std::string>& TLXImage::GetFullList() { return TheState().fullList; }
const std::vector<std::string>& TLXImage::GetGrayscaleList() { return TheState().grayscaleList; }

void TLXImage::ResetState() {
    TheState() = State();
    SdkCalls() = kRealCalls;
}

}  // namespace PictavelCore
