// Our stand-in for the outside scaling filter module: the QvFilt entry points over
// LanczosScaler, with the module's state kept per handle. Calls answer 1 for success and 0
// for a refusal; no exception leaves an entry point.
#define QVFILT_API __attribute__((visibility("default")))

#include <cstring>
#include <map>
#include <mutex>

#include "camera_images/modules/qvfilt.h"
#include "sim/scale/LanczosScaler.h"

namespace {

struct HandleState {
    bool setUp = false;
    bool begun = false;
    scalesim::LanczosScaler scaler;
};

struct Module {
    std::mutex mutex;
    std::map<QvFiltHandle, HandleState> states;
};

Module& TheModule() {
    static Module module;
    return module;
}

// Runs `action` on the handle's state under the module's lock; a failure inside is a refusal.
template <class Action>
int16_t WithState(QvFiltHandle handle, Action action) {
    try {
        Module& module = TheModule();
        std::lock_guard<std::mutex> lock(module.mutex);
        return action(module.states[handle]);
    } catch (...) {
        return QVFILT_REFUSED;
    }
}

constexpr char kInfoText[] = "Talvo Lanczos-3 scaling filter 1.0";

}  // namespace

extern "C" {

int16_t QvFiltGetInfoPriv(QvFiltHandle /*handle*/, void* info) {
    if (!info) return QVFILT_REFUSED;
    std::memset(info, 0, QVFILT_INFO_SIZE);
    std::memcpy(info, kInfoText, sizeof kInfoText);
    return QVFILT_OK;
}

int16_t QvFiltSetup(QvFiltHandle handle, const QvFiltSetupArg* setup) {
    if (!setup || setup->version != 2 || setup->count != 4 || !setup->values) return QVFILT_REFUSED;
    const QvFiltSetupValues& values = *setup->values;
    if (values.numerator <= 0 || values.denominator <= 0) return QVFILT_REFUSED;
    int32_t channels = 0;
    if (values.colourSpace == QVFILT_COLOUR_3CLR) channels = 3;
    if (values.colourSpace == QVFILT_COLOUR_GRAY) channels = 1;
    if (channels == 0) return QVFILT_REFUSED;
    return WithState(handle, [&](HandleState& state) {
        state.scaler.Setup(values.numerator, values.denominator, channels);
        state.setUp = true;
        return int16_t(QVFILT_OK);
    });
}

// Destination-driven only: the source strip is the source area, and the work area has the
// destination rows over the source area's columns.
int16_t QvFiltRectangles(QvFiltHandle handle, QvFiltRect* sourceStrip, QvFiltRect* sourceArea, QvFiltRect* workArea,
                         QvFiltRect* destinationStrip, int16_t* option, int16_t /*stripsUsed*/, int16_t sourceDriven) {
    if (!sourceStrip || !sourceArea || !workArea || !destinationStrip || !option || sourceDriven) return QVFILT_REFUSED;
    const QvFiltRect strip = *destinationStrip;
    if (strip.bottom <= strip.top || strip.right <= strip.left || strip.top < 0 || strip.left < 0)
        return QVFILT_REFUSED;
    return WithState(handle, [&](HandleState& state) {
        if (!state.setUp || !state.begun) return int16_t(QVFILT_REFUSED);
        *sourceArea = state.scaler.SourceArea(strip);
        *sourceStrip = *sourceArea;
        *workArea = {strip.top, sourceArea->left, strip.bottom, sourceArea->right};
        return int16_t(QVFILT_OK);
    });
}

int16_t QvFiltClose(QvFiltHandle handle) {
    return WithState(handle, [](HandleState& state) {
        state.setUp = false;
        state.begun = false;
        return int16_t(QVFILT_OK);
    });
}

int16_t QvFiltStripBegin(QvFiltHandle handle, const QvFiltRect* sourceImage) {
    if (!sourceImage || sourceImage->bottom <= sourceImage->top || sourceImage->right <= sourceImage->left) {
        return QVFILT_REFUSED;
    }
    return WithState(handle, [&](HandleState& state) {
        if (!state.setUp) return int16_t(QVFILT_REFUSED);
        state.scaler.SetSourceImage(*sourceImage);
        state.begun = true;
        return int16_t(QVFILT_OK);
    });
}

int16_t QvFiltStripEnd(QvFiltHandle handle) {
    return WithState(handle, [](HandleState& state) {
        state.begun = false;
        return int16_t(QVFILT_OK);
    });
}

int16_t QvFiltProcess(QvFiltHandle handle, const QvFiltImage* source, const void* /*reserved*/, const QvFiltImage* work,
                      const QvFiltPair* pairs, QvFiltProgressFn progress, void* context,
                      const QvFiltImage* destination) {
    if (!source || !work || !pairs || !destination) return QVFILT_REFUSED;
    return WithState(handle, [&](HandleState& state) {
        if (!state.setUp || !state.begun) return int16_t(QVFILT_REFUSED);
        int32_t answer = QVFILT_REFUSED;
        if (state.scaler.Process(*source, *destination, progress, context, answer)) return int16_t(QVFILT_OK);
        return static_cast<int16_t>(answer);
    });
}

int16_t QvFiltUnloadPlugin(QvFiltHandle handle) {
    try {
        Module& module = TheModule();
        std::lock_guard<std::mutex> lock(module.mutex);
        module.states.erase(handle);
        return QVFILT_OK;
    } catch (...) {
        return QVFILT_REFUSED;
    }
}

}  // extern "C"
