// The image entry points of a simulated plug-in: image references over an IO reference or a
// path, pixel delivery, balance sampling and commits, with the inspection hooks tests use.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "sim/plugins/core/SimStudio.h"
#include "sim/plugins/image/SimImage.h"

namespace qlnxsim {
namespace {

// Counts the renders running at one time while it lives.
class RenderCount {
public:
    RenderCount(std::atomic<int32_t>& now, std::atomic<int32_t>& max) : now_(now) {
        const int32_t running = ++now_;
        int32_t seen = max.load();
        while (running > seen && !max.compare_exchange_weak(seen, running)) {
        }
    }
    ~RenderCount() { --now_; }
    RenderCount(const RenderCount&) = delete;
    RenderCount& operator=(const RenderCount&) = delete;

private:
    std::atomic<int32_t>& now_;
};

std::string Hex(const void* bytes, size_t length) {
    std::string out;
    char buffer[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<const uint8_t*>(bytes)[i]);
        out += buffer;
    }
    return out;
}

}  // namespace

std::shared_ptr<SimImage> SimStudio::ImageOf(QLNXRef ref, QLNXStatus& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status = QLNX_OK;
    auto found = refs_.find(ref);
    if (found == refs_.end()) {
        if (!sessions_.count(ref)) status = NoteBadRef(ref);
        return nullptr;
    }
    if (found->second.kind != RefKind::Image) return nullptr;
    if (found->second.camera != 0 && CameraGone(found->second.camera)) {
        status = QLNX_CAMERA_GONE;
        return nullptr;
    }
    return found->second.image;
}

QLNXRef SimStudio::AddImageRef(SimRef ref) {
    if (ref.node) ref.node->AddReader(1);
    const QLNXRef id = NewRef(std::move(ref));
    imageRefs_.push_back(id);
    return id;
}

QLNXStatus SimStudio::StillThere(int32_t camera) {
    std::lock_guard<std::mutex> lock(mutex_);
    return camera != 0 && CameraGone(camera) ? QLNX_CAMERA_GONE : QLNX_OK;
}

QLNXStatus SimStudio::AllocImage(QLNXRef session, QLNXRef io, QLNXRef* image) {
    if (image) *image = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocImage", kNoId)) return s;
    std::shared_ptr<SimImageSource> source;
    SimRef out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sessions_.count(session)) return NoteBadRef(session);
        SimRef* ref = nullptr;
        if (QLNXStatus s = Find(io, RefKind::IO, ref)) return s;
        if (ref->session != session) return QLNX_BAD_REF;
        if (!image) return QLNX_INVALID_VALUE;
        if (ref->node)
            source = SimImageSource::OverCameraFile(ref->node);
        else if (ref->fd >= 0)
            source = SimImageSource::OverDescriptor(ref->fd, false);
        else
            source = SimImageSource::OverMemory(ref->memory, ref->size);
        out.kind = RefKind::Image;
        out.session = session;
        out.camera = ref->camera;
        out.node = ref->node;
    }
    if (QLNXStatus s = SimImage::Open(source, out.image)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sessions_.count(session)) return QLNX_BAD_REF;
    *image = AddImageRef(std::move(out));
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocImageByPath(QLNXRef session, const char* path, QLNXRef* image) {
    if (image) *image = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocImageByPath", kNoId)) return s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sessions_.count(session)) return NoteBadRef(session);
    }
    if (!path || !image) return QLNX_INVALID_VALUE;
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QLNX_NOT_FOUND;
    SimRef out;
    out.kind = RefKind::Image;
    out.session = session;
    if (QLNXStatus s = SimImage::Open(SimImageSource::OverDescriptor(fd, true), out.image)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sessions_.count(session)) return QLNX_BAD_REF;
    *image = AddImageRef(std::move(out));
    return QLNX_OK;
}

QLNXStatus SimStudio::GetImageRectangle(QLNXRef ref, int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout,
                                        QLNXProgressFn progress, void* user) {
    const RenderCount count(rendersNow_, rendersMax_);
    if (QLNXStatus s = faults_.Enter("QLNXGetImageRectangle", level)) return s;
    QLNXStatus status = QLNX_OK;
    const std::shared_ptr<SimImage> image = ImageOf(ref, status);
    if (!image) return status ? status : QLNX_BAD_REF;
    int32_t camera = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = refs_.find(ref);
        if (found != refs_.end()) camera = found->second.camera;
    }
    std::string used;
    status = image->Render(
        level, rect, layout, progress, user, [this, camera] { return StillThere(camera); }, used);
    if (!used.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        lastRender_[ref] = used;
    }
    return status;
}

QLNXStatus SimStudio::SampleBalance(QLNXRef ref, int32_t zero, const QLNXRect* box, int16_t out[3], int32_t* count) {
    if (out) out[0] = out[1] = out[2] = 0;
    const int32_t room = count ? *count : 0;
    if (count) *count = 0;
    NoteSampledBox(box);
    if (QLNXStatus s = faults_.Enter("QLNXSampleBalance", kNoId)) return s;
    QLNXStatus status = QLNX_OK;
    const std::shared_ptr<SimImage> image = ImageOf(ref, status);
    if (!image) return status ? status : QLNX_BAD_REF;
    if (zero != 0 || !count) return QLNX_INVALID_VALUE;
    *count = room;
    status = image->SampleBalance(box, out, count);
    if (status != QLNX_OK) {
        if (out) out[0] = out[1] = out[2] = 0;
        *count = 0;
    }
    return status;
}

QLNXStatus SimStudio::SampleBalanceKelvin(QLNXRef ref, int32_t zero, const QLNXRect* box, int32_t /*lighting*/,
                                          int32_t* kelvin) {
    if (kelvin) *kelvin = 0;
    NoteSampledBox(box);
    if (QLNXStatus s = faults_.Enter("QLNXSampleBalanceKelvin", kNoId)) return s;
    QLNXStatus status = QLNX_OK;
    const std::shared_ptr<SimImage> image = ImageOf(ref, status);
    if (!image) return status ? status : QLNX_BAD_REF;
    if (zero != 0) return QLNX_INVALID_VALUE;
    status = image->SampleKelvin(box, kelvin);
    if (status != QLNX_OK && kelvin) *kelvin = 0;
    return status;
}

QLNXStatus SimStudio::SavePersistentAttributes(QLNXRef ref) {
    if (QLNXStatus s = faults_.Enter("QLNXSavePersistentAttributes", kNoId)) return s;
    QLNXStatus status = QLNX_OK;
    const std::shared_ptr<SimImage> image = ImageOf(ref, status);
    if (!image) return status ? status : QLNX_BAD_REF;
    // "SimCommitPatch" scripts a failure after the new table was appended, before the file points at it.
    return image->Save([this] { return faults_.Enter("SimCommitPatch", kNoId); });
}

void SimStudio::NoteImageWrite(QLNXRef ref, int32_t id, int32_t type, int32_t count, const void* value,
                               QLNXStatus status) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = refs_.find(ref);
    if (found == refs_.end() || found->second.kind != RefKind::Image) return;
    const int64_t length = int64_t(std::max(count, 0)) * SimImageAttributes::ElementSize(type);
    const std::string bytes = value && length <= (1 << 20) ? Hex(value, size_t(length)) : std::string();
    attributeJournal_.push_back(std::to_string(id) + " " + std::to_string(type) + " " + std::to_string(count) + " " +
                                std::to_string(status) + " " + bytes);
    attributeJournalRefs_.push_back(ref);
}

std::string SimStudio::AttributeJournal(QLNXRef image) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (size_t i = 0; i < attributeJournal_.size(); ++i) {
        if (image != 0 && attributeJournalRefs_[i] != image) continue;
        text += std::to_string(attributeJournalRefs_[i]) + " " + attributeJournal_[i] + "\n";
    }
    return text;
}

void SimStudio::NoteSampledBox(const QLNXRect* box) {
    if (!box) return;
    std::lock_guard<std::mutex> lock(mutex_);
    sampledBoxes_ += std::to_string(box->top) + " " + std::to_string(box->left) + " " + std::to_string(box->bottom) +
                     " " + std::to_string(box->right) + "\n";
}

std::string SimStudio::SampledBoxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sampledBoxes_;
}

std::string SimStudio::LastRenderAttributes(QLNXRef image) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = lastRender_.find(image);
    return found == lastRender_.end() ? std::string() : found->second;
}

std::vector<QLNXRef> SimStudio::ImageRefs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return imageRefs_;
}

}  // namespace qlnxsim
