#include "camera_images/modules/ScaleFilter.h"

#include <cstdint>

#include "camera_images/modules/ScaleModule.h"

namespace PictavelCore {

namespace {

QvFiltRect Exclusive(const PTRect& r) {
    return {r.top, r.left, static_cast<int32_t>(int64_t(r.bottom) + 1), static_cast<int32_t>(int64_t(r.right) + 1)};
}

PTRect Inclusive(const QvFiltRect& r) {
    return PTRect(r.left, r.top, static_cast<int32_t>(int64_t(r.right) - 1),
                  static_cast<int32_t>(int64_t(r.bottom) - 1));
}

int64_t Width(const QvFiltRect& r) { return int64_t(r.right) - r.left; }
int64_t Height(const QvFiltRect& r) { return int64_t(r.bottom) - r.top; }

// The next address at or after `p` that leaves 2 when divided by 4.
uint8_t* AlignedTwoModFour(void* p) {
    auto* bytes = static_cast<uint8_t*>(p);
    const auto remainder = reinterpret_cast<uintptr_t>(bytes) % 4;
    return bytes + (6 - remainder) % 4;
}

void SetArea(QvFiltImage& record, const QvFiltRect& area) {
    record.left = area.left;
    record.top = area.top;
    record.right = area.right;
    record.bottom = area.bottom;
}

// A module call that does not return normally counts as a refusal.
template <class Call>
int32_t Guarded(Call call) {
    try {
        return call();
    } catch (...) {
        return QVFILT_REFUSED;
    }
}

}  // namespace

ScaleFilter::ScaleFilter() {
    if (ScaleModule* module = ScaleModule::Global(); module && module->IsLoaded()) {
        procs_ = module->GetProcs();
        handle_ = module->GetHandle();
    }
}

ScaleFilter::~ScaleFilter() {
    if ((setUp_ || stripBegun_) && Procs()) Release();
}

const FilterPluginProcs* ScaleFilter::Procs() const {
    const ScaleModule* module = ScaleModule::Global();
    if (!procs_ || !module || module->GetHandle() != handle_ || handle_ == 0) return nullptr;
    return procs_;
}

int32_t ScaleFilter::SampleCode() const { return bytesPerSample_ == 2 ? QVFILT_SAMPLE_16 : QVFILT_SAMPLE_8; }

int32_t ScaleFilter::Setup(int32_t filterKind, const PTRect& sourceImage, const PTRect& destinationImage,
                           int32_t bytesPerSample, int32_t samplesPerPixel, int32_t numerator, int32_t denominator) {
    sourceDriven_ = filterKind != 0 ? 1 : 0;
    if (sourceImage.Width() <= 0 || sourceImage.Height() <= 0 || destinationImage.Width() <= 0 ||
        destinationImage.Height() <= 0 || numerator <= 0 || denominator <= 0) {
        return kEmptyRect;
    }
    if ((bytesPerSample != 1 && bytesPerSample != 2) || (samplesPerPixel != 1 && samplesPerPixel != 3)) {
        return kBadFormat;
    }
    const FilterPluginProcs* procs = Procs();
    if (!procs) return kRefused;
    const bool colour = samplesPerPixel == 3;
    const QvFiltSetupValues values{numerator, denominator, colour ? QVFILT_COLOUR_3CLR : QVFILT_COLOUR_GRAY,
                                   colour ? 0 : -1};
    const QvFiltSetupArg arg{2, 4, &values};
    if (Guarded([&] { return procs->setup(handle_, &arg); }) != QVFILT_OK) return kRefused;
    setUp_ = true;
    sourceImage_ = Exclusive(sourceImage);
    destinationImage_ = Exclusive(destinationImage);
    bytesPerSample_ = bytesPerSample;
    samplesPerPixel_ = samplesPerPixel;
    bytesPerPixel_ = bytesPerSample * samplesPerPixel;
    return kOk;
}

int32_t ScaleFilter::GetBufferSizes(uint64_t* workSize, uint64_t* destinationSize) const {
    if (!workSize || !destinationSize) return kBadFormat;
    if (!setUp_) return kRefused;
    const auto pixel = uint64_t(bytesPerPixel_);
    *workSize = uint64_t(Width(workArea_)) * uint64_t(Height(workArea_)) * pixel + kBufferSlack;
    *destinationSize = uint64_t(Width(destinationStrip_)) * uint64_t(Height(destinationStrip_)) * pixel + kBufferSlack;
    return kOk;
}

int32_t ScaleFilter::SetStripRects(PTRect& source, PTRect& destination, PTRect& sourceArea) {
    const FilterPluginProcs* procs = Procs();
    if (!setUp_ || !procs) return kRefused;
    sourceStrip_ = sourceArea_ = workArea_ = destinationStrip_ = QvFiltRect{};
    if (sourceDriven_) {
        sourceStrip_ = Exclusive(source);
    } else {
        destinationStrip_ = Exclusive(destination);
    }
    const int32_t answer = Guarded([&] {
        return procs->rectangles(handle_, &sourceStrip_, &sourceArea_, &workArea_, &destinationStrip_, &option_,
                                 stripsUsed_, sourceDriven_);
    });
    if (answer != QVFILT_OK) return kRectanglesRefused;
    if (sourceDriven_) {
        destination = Inclusive(destinationStrip_);
    } else {
        source = Inclusive(sourceStrip_);
    }
    sourceArea = Inclusive(sourceArea_);
    return kOk;
}

int32_t ScaleFilter::BeginStrip() {
    if (!stripsUsed_) return kOk;
    const FilterPluginProcs* procs = Procs();
    if (!procs || Guarded([&] { return procs->stripBegin(handle_, &sourceImage_); }) != QVFILT_OK) return kBeginRefused;
    stripBegun_ = true;
    return kOk;
}

int32_t ScaleFilter::EndStrip() {
    if (!stripsUsed_) return kOk;
    const FilterPluginProcs* procs = Procs();
    if (!procs || Guarded([&] { return procs->stripEnd(handle_); }) != QVFILT_OK) return kEndRefused;
    stripBegun_ = false;
    return kOk;
}

void ScaleFilter::FillSourceRecord(QvFiltImage& record, const PlaneLayout& layout) const {
    SetArea(record, sourceStrip_);
    record.imageWidth = sourceImage_.right;
    record.imageHeight = sourceImage_.bottom;
    record.channelCount = samplesPerPixel_;
    for (int32_t j = 0; j < samplesPerPixel_; ++j) {
        record.channel[j] = {static_cast<int32_t>(Width(sourceStrip_)),
                             layout.columnStep,
                             static_cast<int32_t>(Height(sourceStrip_)),
                             layout.rowStep,
                             SampleCode(),
                             0};
        record.address[j] = layout.plane[0] + ptrdiff_t(j) * bytesPerSample_;
    }
}

// The rows go where the module can write them fastest; the caller reads them from the planes.
void ScaleFilter::FillDestinationRecord(QvFiltImage& record, PlaneLayout& layout) const {
    SetArea(record, destinationStrip_);
    record.imageWidth = destinationImage_.right;
    record.imageHeight = destinationImage_.bottom;
    record.channelCount = samplesPerPixel_;
    uint8_t* start = AlignedTwoModFour(layout.plane[0]);
    for (int32_t j = 0; j < samplesPerPixel_; ++j) {
        record.channel[j] = {layout.columns, layout.columnStep, layout.rows, layout.rowStep, SampleCode(), 0};
        record.address[j] = start + ptrdiff_t(j) * bytesPerSample_;
        layout.plane[j] = static_cast<uint8_t*>(record.address[j]);
    }
}

void ScaleFilter::FillWorkRecord(QvFiltImage& record, void* work) const {
    SetArea(record, workArea_);
    const auto width = static_cast<int32_t>(Width(workArea_));
    const auto height = static_cast<int32_t>(Height(workArea_));
    record.imageWidth = width;
    record.imageHeight = height;
    record.channelCount = samplesPerPixel_;
    uint8_t* start = AlignedTwoModFour(work);
    for (int32_t j = 0; j < samplesPerPixel_; ++j) {
        record.channel[j] = {width, bytesPerPixel_, height, bytesPerPixel_ * width, SampleCode(), 0};
        record.address[j] = start + ptrdiff_t(j) * bytesPerSample_;
    }
}

int32_t ScaleFilter::ProcessStrip(void* work, const PTRect& /*sourceRect*/, const PlaneLayout* source,
                                  const PTRect& /*destinationRect*/, PlaneLayout* destination,
                                  QvFiltProgressFn progress, void* context) {
    if (!progress || !context) return kNoProgress;
    if (!work || !source || !destination) return kMissingBuffer;
    const int32_t bits = 8 * bytesPerSample_;
    if (source->kind != samplesPerPixel_ || destination->kind != samplesPerPixel_ || source->bitsPerSample != bits ||
        destination->bitsPerSample != bits) {
        return kFormatMismatch;
    }
    for (int32_t j = 0; j < samplesPerPixel_; ++j) {
        if (!source->plane[j] || !destination->plane[j]) return kMissingBuffer;
    }
    const FilterPluginProcs* procs = Procs();
    if (!setUp_ || !procs) return kRefused;
    QvFiltImage sourceRecord{};
    QvFiltImage destinationRecord{};
    QvFiltImage workRecord{};
    FillSourceRecord(sourceRecord, *source);
    FillDestinationRecord(destinationRecord, *destination);
    FillWorkRecord(workRecord, work);
    QvFiltPair pairs[8];
    for (QvFiltPair& pair : pairs) pair = {1, 0};
    const int32_t answer = Guarded([&] {
        return procs->process(handle_, &sourceRecord, nullptr, &workRecord, pairs, progress, context,
                              &destinationRecord);
    });
    if (answer == QVFILT_OK) return kOk;
    Release();
    if (answer == QVFILT_STOPPED) return kStopped;
    if (answer == QVFILT_STOPPED_ALT) return kStoppedAlt;
    return kModuleFailed;
}

int32_t ScaleFilter::Release() {
    const FilterPluginProcs* procs = Procs();
    if (handle_ != 0 && procs) EndStrip();
    if (setUp_ && procs) Guarded([&] { return procs->close(handle_); });
    setUp_ = false;
    return kOk;
}

}  // namespace PictavelCore
