// Directory items, IO references, reads and pictures.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sim/plugins/core/SimStudio.h"
#include "sim/simraw/SimCompanions.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"
#include "sim/studio/cache/PictureCache.h"

namespace qlnxsim {
namespace {

constexpr int32_t kPreviewWidth = 160;
constexpr int32_t kPreviewHeight = 120;

std::string LastComponent(const std::string& path) {
    std::string last;
    std::string part;
    for (char c : path + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty()) last = part;
            part.clear();
        } else {
            part += c;
        }
    }
    return last;
}

bool IsCompanion(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".JPG") == 0; }

}  // namespace

QLNXStatus SimStudio::AllocDirItemByPath(QLNXRef camera, const char* path, QLNXRef* item) {
    if (item) *item = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocDirItemByPath", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    SimRef* cam = nullptr;
    if (QLNXStatus s = Find(camera, RefKind::Camera, cam)) return s;
    if (!path || !item) return QLNX_INVALID_VALUE;
    auto node = CameraById(cam->camera)->Resolve(path);
    if (!node) return QLNX_NOT_FOUND;
    SimRef ref;
    ref.kind = RefKind::Item;
    ref.session = cam->session;
    ref.camera = cam->camera;
    ref.node = node;
    *item = NewRef(std::move(ref));
    return QLNX_OK;
}

QLNXStatus SimStudio::DeleteDirItem(QLNXRef item) {
    if (QLNXStatus s = faults_.Enter("QLNXDeleteDirItem", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    SimRef* ref = nullptr;
    if (QLNXStatus s = Find(item, RefKind::Item, ref)) return s;
    auto node = ref->node;
    auto parent = node->Parent();
    if (node->Detached() || !parent) return QLNX_NOT_FOUND;
    // MEMORY and the cards belong to the camera itself, not to its user.
    if (parent == CameraById(ref->camera)->Root()) return QLNX_INVALID_VALUE;
    if (node->IsFolder() && !node->Children().empty()) return QLNX_BUSY;
    if (node->OpenReaders() > 0) ++misuse_;
    const std::string path = node->Path();
    parent->RemoveChild(node.get());
    delivery_.PostCameraEvent(ref->camera, QLNX_EVENT_FILE_REMOVED, 0, path);
    delivery_.PostDirectoryUpdate(parent.get(), QLNX_DIR_CHILD_REMOVED);
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocIORef(QLNXRef item, QLNXRef* io) {
    if (io) *io = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocIORef", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    SimRef* ref = nullptr;
    if (QLNXStatus s = Find(item, RefKind::Item, ref)) return s;
    if (!io) return QLNX_INVALID_VALUE;
    if (ref->node->IsFolder()) return QLNX_INVALID_VALUE;
    if (ref->node->Detached()) return QLNX_NOT_FOUND;
    SimRef out;
    out.kind = RefKind::IO;
    out.session = ref->session;
    out.camera = ref->camera;
    out.node = ref->node;
    out.size = ref->node->Size();
    ref->node->AddReader(1);
    *io = NewRef(std::move(out));
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocIORefFromPtr(QLNXRef session, const void* data, uint32_t size, QLNXRef* io) {
    if (io) *io = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocIORefFromPtr", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sessions_.count(session)) return NoteBadRef(session);
    if (!io || (!data && size > 0)) return QLNX_INVALID_VALUE;
    SimRef out;
    out.kind = RefKind::IO;
    out.session = session;
    out.memory = static_cast<const uint8_t*>(data);
    out.size = size;
    *io = NewRef(std::move(out));
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocIORefFromFileHandleRef(QLNXRef session, intptr_t fd, QLNXRef* io) {
    if (io) *io = 0;
    if (QLNXStatus s = faults_.Enter("QLNXAllocIORefFromFileHandleRef", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sessions_.count(session)) return NoteBadRef(session);
    struct stat st {};
    if (!io || fd < 0 || fd > INT32_MAX || fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode))
        return QLNX_INVALID_VALUE;
    SimRef out;
    out.kind = RefKind::IO;
    out.session = session;
    out.fd = static_cast<int>(fd);
    out.size = static_cast<uint64_t>(st.st_size);
    *io = NewRef(std::move(out));
    return QLNX_OK;
}

QLNXStatus SimStudio::Read(QLNXRef io, uint32_t count, void* buffer) {
    if (QLNXStatus s = faults_.Enter("QLNXRead", kNoId)) return s;
    std::unique_lock<std::mutex> lock(mutex_);
    SimRef* ref = nullptr;
    if (QLNXStatus s = Find(io, RefKind::IO, ref)) return s;
    if (count > 0 && !buffer) return QLNX_INVALID_VALUE;
    const uint64_t end = ref->offset + count;
    if (ref->fd >= 0) {
        struct stat st {};
        if (fstat(ref->fd, &st) == 0) ref->size = static_cast<uint64_t>(st.st_size);
    }
    if (end > ref->size) return QLNX_READ_PAST_END;
    if (ref->node && ref->camera != 0) {
        SimCamera& camera = *CameraById(ref->camera);
        SimOnDemandFaults& faults = camera.OnDemand();
        if (faults.unplugAfterBytes && faults.bytesRead + count > faults.unplugAfterBytes) {
            Unplug(camera);
            return QLNX_CAMERA_GONE;
        }
        faults.bytesRead += count;
    }
    if (ref->node) {
        for (auto it = readFaults_.begin(); it != readFaults_.end(); ++it) {
            if (it->node.lock() == ref->node && it->offset >= ref->offset && it->offset < end) {
                const QLNXStatus status = it->status;
                readFaults_.erase(it);
                return status;
            }
        }
    }
    auto* out = static_cast<uint8_t*>(buffer);
    // A camera's file crosses its bus at the camera's speed; the studio goes on meanwhile.
    const auto now = std::chrono::steady_clock::now();
    const auto crossed = ref->node && ref->camera != 0 ? CameraById(ref->camera)->ReadEnds(count, now) : now;
    if (ref->node) {
        if (!ref->node->CopyOut(ref->offset, count, out)) return QLNX_TRANSFER_ERROR;
    } else if (ref->memory) {
        if (count) std::memcpy(out, ref->memory + ref->offset, count);
    } else if (ref->fd >= 0) {
        uint64_t done = 0;
        while (done < count) {
            const ssize_t n = pread(ref->fd, out + done, count - done, static_cast<off_t>(ref->offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0 ? QLNX_READ_PAST_END : QLNX_TRANSFER_ERROR;
            done += static_cast<uint64_t>(n);
        }
    }
    ref->offset = end;
    lock.unlock();
    std::this_thread::sleep_until(crossed);
    return QLNX_OK;
}

// ---- pictures ----------------------------------------------------------------------------

std::string SimStudio::PictureStem(int32_t number) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "SIM%05d", number % 100000);
    return stem;
}

std::vector<uint8_t> SimStudio::RawPicture(SimCamera& camera, int32_t number, uint32_t seed, uint64_t padTo) {
    return simraw::SimRawWriter::Write(DescribePicture(camera, number, seed, padTo).picture);
}

SimStudio::PictureDescription SimStudio::DescribePicture(SimCamera& camera, int32_t number, uint32_t seed,
                                                         uint64_t padTo) {
    simraw::SimRawPicture picture;
    picture.model = simraw::SimRawPresets::Model(camera.Preset());
    picture.width = camera.PictureWidth();
    picture.height = camera.PictureHeight();
    picture.monochrome = !simraw::SimRawPresets::Colour(camera.Preset());
    picture.seed = seed;
    picture.date = camera.ClockText();
    simraw::SimRawIdentity identity;
    identity.fileName = PictureStem(number) + ".DCR";
    identity.serial = camera.TextOf("serialString");
    identity.firmware = camera.Firmware();
    identity.number = number;
    picture.attributes = simraw::SimRawPresets::Attributes(camera.Preset(), picture, identity);
    picture.padTo = padTo;
    // Everything the picture's bytes follow from: the body's preset (its attributes), the
    // picture's own values and its identity.
    std::string key = "plug-in picture preset=" + camera.Preset() + " model=" + picture.model +
                      " size=" + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                      " monochrome=" + std::to_string(picture.monochrome) + " seed=" + std::to_string(seed) +
                      " date=" + picture.date + " file=" + identity.fileName + " serial=" + identity.serial +
                      " firmware=" + identity.firmware + " number=" + std::to_string(number) +
                      " pad=" + std::to_string(padTo);
    return {std::move(picture), std::move(key)};
}

// The camera's own JPEG of a picture: a quarter of its size, at least 160 x 120.
std::vector<uint8_t> SimStudio::FastPreview(const SimCamera& camera, uint32_t seed) {
    return simraw::SimCompanions::Jpeg(std::max(camera.PictureWidth() / 4, kPreviewWidth),
                                       std::max(camera.PictureHeight() / 4, kPreviewHeight), seed);
}

std::shared_ptr<SimNode> SimStudio::PictureFolder(SimCamera& camera, const std::shared_ptr<SimNode>& card) {
    std::string leaf = LastComponent(camera.TextOf("storageFolderName"));
    if (leaf.empty()) leaf = "100TLX";
    // where the core's current folder (card and "storageFolderName") points on this body
    auto parent = card;
    if (camera.Dcf()) {
        parent = card->Child("DCIM");
        if (!parent) {
            parent = SimNode::MakeFolder("DCIM");
            card->AddChild(parent);
        }
    }
    auto folder = parent->Child(leaf);
    if (!folder) {
        folder = SimNode::MakeFolder(leaf);
        parent->AddChild(folder);
        delivery_.PostDirectoryUpdate(parent.get(), QLNX_DIR_CHILD_ADDED);
    }
    return folder;
}

void SimStudio::PutCardPictures(SimCamera& camera, int32_t count) {
    auto card = camera.Root()->Child("CARD0");
    if (!card || count <= 0) return;
    auto folder = PictureFolder(camera, card);
    // Pictures of their real size take a moment each: they are kept in the user's cache folder
    // once made, and those not kept yet are made side by side.
    std::vector<int32_t> numbers;
    std::vector<simcache::PictureRequest> requests;
    for (int32_t i = 0; i < count; ++i) {
        numbers.push_back(camera.NextPictureNumber());
        PictureDescription described = DescribePicture(camera, numbers.back(), uint32_t(numbers.back()), 0);
        requests.push_back({std::move(described.key),
                            [picture = std::move(described.picture)] { return simraw::SimRawWriter::Write(picture); }});
        camera.AdvanceClock(kSecondsBetweenCardPictures);
    }
    std::vector<simcache::Picture> pictures =
        simcache::PictureCache::User().GetAll(requests, simcache::Holding::kInItsFile);
    for (int32_t i = 0; i < count; ++i) {
        const std::string stem = PictureStem(numbers[size_t(i)]);
        folder->AddChild(SimNode::MakePictureFile(stem + ".DCR", std::move(pictures[size_t(i)])));
        if (i == 0)
            folder->AddChild(SimNode::MakeFile(stem + ".WAV", simraw::SimCompanions::Wav(800, uint32_t(numbers[0]))));
    }
}

std::shared_ptr<SimNode> SimStudio::AddPictureFile(SimCamera& camera, const std::shared_ptr<SimNode>& folder,
                                                   std::shared_ptr<SimNode> file) {
    folder->AddChild(file);
    delivery_.PostCameraEvent(camera.Id(), QLNX_EVENT_NEW_FILE, 0, file->Path());
    delivery_.PostDirectoryUpdate(folder.get(), QLNX_DIR_CHILD_ADDED);
    return file;
}

QLNXStatus SimStudio::TakePicture(SimCamera& camera, const SimShot& shot) {
    const bool toCard = shot.store >= 0 ? shot.store == 1 : camera.IntOf("saveEnable") != 0;
    std::shared_ptr<SimNode> folder;
    std::string cardName;
    if (toCard) {
        cardName = camera.TextOf("storageCard");
        auto card = camera.Root()->Child(cardName);
        if (camera.IntOf("storageCardsPresent") == 0 || !card) return QLNX_NO_CARD;
        if (camera.CardFull()) return QLNX_CARD_FULL;
        folder = PictureFolder(camera, card);
    } else {
        folder = camera.Root()->Child("MEMORY");
        if (!folder) return QLNX_TRANSFER_ERROR;
        int32_t pictures = 0;
        for (const auto& child : folder->Children())
            if (!IsCompanion(child->Name())) ++pictures;
        if (pictures >= camera.IntOf("maxMemoryImages")) return QLNX_CAMERA_MEMORY_FULL;
    }

    const int32_t number = camera.NextPictureNumber();
    const uint32_t seed = shot.seed ? shot.seed : static_cast<uint32_t>(number);
    const std::string stem = PictureStem(number);
    std::string kind = shot.kind;
    if (kind.empty()) {
        const bool companion = !toCard && camera.TextOf("memoryFileType") == "JPG" && camera.IntOf("enableFastPreview");
        kind = companion ? "DCR+JPG" : "DCR";
    }

    std::shared_ptr<SimNode> file;
    if (kind == "RCF") {
        file = SimNode::MakeComputedFile(stem + ".RCF", shot.size ? shot.size : 4096, seed);
    } else if (kind == "TIF") {
        file = SimNode::MakeFile(stem + ".TIF", simraw::SimCompanions::Tiff(64, 48, seed));
    } else {
        auto bytes = RawPicture(camera, number, seed, shot.size);
        if (shot.size && shot.size < bytes.size())
            file = SimNode::MakeComputedFile(stem + ".DCR", shot.size, seed);
        else
            file = SimNode::MakeFile(stem + ".DCR", std::move(bytes));
    }

    delivery_.PostCameraEvent(camera.Id(), QLNX_EVENT_SHUTTER, 0, std::string());
    if (toCard) delivery_.PostCameraEvent(camera.Id(), QLNX_EVENT_FOLDER_CHANGED, 0, folder->Path().substr(1));
    AddPictureFile(camera, folder, file);
    if (kind == "DCR+JPG") AddPictureFile(camera, folder, SimNode::MakeFile(stem + ".JPG", FastPreview(camera, seed)));
    return QLNX_OK;
}

}  // namespace qlnxsim
