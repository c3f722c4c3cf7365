#include "imaging/ImagePool.h"

#include <atomic>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ImagePoolContainsHook.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/Image.h"
#include "imaging/ImagingModules.h"
#include "imaging/PTErrorCodes.h"
#include "platform/DebugOutput.h"

namespace PictavelCore {

namespace {

std::atomic<ImagePool*> g_pool{nullptr};
// Set while the pool is destroyed: releases of the images it lets go must not reach it.
std::atomic<bool> g_closing{false};

bool PoolContains(const FilePathSpec& path) {
    ImagePool* pool = ImagePool::Peek();
    return pool != nullptr && pool->Contains(path);
}

constexpr int32_t kModuleFailure = 1700;
constexpr int32_t kNoMemory = 1502;

// Runs one step of a module; the code of its failure, or 0.
int32_t Guarded(ImagingModules::Step step) {
    if (!step) return 0;
    try {
        step();
        return 0;
    } catch (const OrxErrp& error) {
        return error ? error->GetCode() : kModuleFailure;
    } catch (int32_t status) {
        return status;
    } catch (PTErrorCodes code) {
        return code;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kModuleFailure;
    }
}

// A module that cannot be closed keeps the rest of the shut-down going; the reason is logged.
void CloseLogged(ImagingModules::Step step, const char* what) {
    if (const int32_t code = Guarded(step))
        Platform::OutputDebugString(std::string("ImagePool: closing the ") + what + " failed with " +
                                    std::to_string(code));
}

}  // namespace

ImagePool* ImagePool::Get() {
    if (ImagePool* pool = g_pool.load()) return pool;
    auto* pool = new ImagePool();
    g_pool.store(pool);
    SetImagePoolContainsHook(&PoolContains);
    pool->OpenModules();
    return pool;
}

ImagePool* ImagePool::Peek() { return g_closing.load() ? nullptr : g_pool.load(); }

void ImagePool::OpenModules() {
    const ImagingModules modules = ImagingModules::Registered();
    moduleResults_[kLookDescriptors] = Guarded(modules.openLookDescriptors);
    moduleResults_[kGen3Body] = Guarded(modules.openGen3Body);
    moduleResults_[kGen4Body] = Guarded(modules.openGen4Body);
    moduleResults_[kOmniBack] = Guarded(modules.openOmniBack);
    moduleResults_[kSharpening] = Guarded(modules.openSharpening);
    moduleResults_[kScaling] = Guarded(modules.openScaling);
    if (modules.loadPlugInsFolder) modules.loadPlugInsFolder();
}

void ImagePool::CloseModules() {
    const ImagingModules modules = ImagingModules::Registered();
    Guarded(modules.closeLookDescriptors);
    Guarded(modules.closeGen3Body);
    Guarded(modules.closeOmniBack);
    Guarded(modules.closeGen4Body);
    CloseLogged(modules.closeSharpening, "sharpening module");
    CloseLogged(modules.closeScaling, "scaling module");
    if (ColorEngine::Peek()) ColorEngine::DeleteInstance();
}

ImagePool::~ImagePool() {
    g_closing.store(true);
    CloseModules();
    std::map<FilePathSpec, OrxRef<Image>> images;
    {
        Platform::ScopedLock lock(lock_);
        images.swap(table_);
    }
    for (auto& [path, image] : images) StopListening(*image);
    // Only the pool's own hook goes; one that somebody installed since stays.
    if (const ImagePoolContainsFn previous = SetImagePoolContainsHook(nullptr); previous != &PoolContains)
        SetImagePoolContainsHook(previous);
    images.clear();
    ImagePool* self = this;
    g_pool.compare_exchange_strong(self, nullptr);
    g_closing.store(false);
}

void ImagePool::AddImage(const OrxRef<Image>& image) {
    // The pool's reference is taken before its lock and let go after it: an image's lock
    // comes before the pool's.
    OrxRef<Image> held = image;
    Platform::ScopedLock lock(lock_);
    const FilePathSpec path = image->GetPath();
    if (table_.count(path)) ThrowOrxError("ImagePool::AddImage", 1100, "ImagePool", 522);
    table_.emplace(path, std::move(held));
    const PTRect rect = image->GetRotatedImageRect();
    image->SetCentre(static_cast<int32_t>(rect.left + rect.Width() / 2),
                     static_cast<int32_t>(rect.top + rect.Height() / 2));
    image->AddImageChangeCB(this);
}

void ImagePool::RemoveImage(const FilePathSpec& path) {
    // Declared first, so that the reference goes after the lock: the image's release may
    // delete it, and that must not happen while the pool is mid-change.
    OrxRef<Image> removed;
    Platform::ScopedLock lock(lock_);
    auto it = table_.find(path);
    if (it == table_.end()) return;
    removed = std::move(it->second);
    table_.erase(it);
    StopListening(*removed);
}

bool ImagePool::Contains(const FilePathSpec& path) {
    Platform::ScopedLock lock(lock_);
    return table_.count(path) != 0;
}

bool ImagePool::Holds(Image& image) {
    Platform::ScopedLock lock(lock_);
    auto it = table_.find(image.GetPath());
    return it != table_.end() && it->second.Get() == &image;
}

void ImagePool::BeginUse() {
    Platform::ScopedLock lock(lock_);
    if (++inUse_ > limit_) Purge(purgeCount_);
}

void ImagePool::EndUse() {
    Platform::ScopedLock lock(lock_);
    --inUse_;
}

void ImagePool::Purge(int32_t count) {
    Platform::ScopedLock lock(lock_);
    // Open images by open time; equal times keep the table's path order. The table holds them
    // while the lock is held, so no reference (and no image lock) is taken here.
    std::multimap<int32_t, Image*> open;
    for (const auto& [path, image] : table_) {
        if (image->IsOpen()) open.emplace(image->GetOpenTime(), image.Get());
    }
    int32_t closed = 0;
    for (auto& [time, image] : open) {
        if (closed >= count) break;
        if (!image->IsPurgeable()) continue;
        image->Close();
        ++closed;
    }
}

void ImagePool::OnPathChanged(const FilePathSpec& previous, const FilePathSpec& /*path*/) {
    OrxRef<Image> image;
    {
        Platform::ScopedLock lock(lock_);
        auto it = table_.find(previous);
        if (it == table_.end()) return;
        image = std::move(it->second);
        table_.erase(it);
        StopListening(*image);
    }
    AddImage(image);
}

// The pool registered itself when it filed the image; whoever took it off since is not an error.
void ImagePool::StopListening(Image& image) {
    try {
        image.RemoveImageChangeCB(this);
    } catch (const OrxErrp&) {
    }
}

int32_t ImagePool::GetInUseCount() {
    Platform::ScopedLock lock(lock_);
    return inUse_;
}

size_t ImagePool::GetImageCount() {
    Platform::ScopedLock lock(lock_);
    return table_.size();
}

}  // namespace PictavelCore
