#include "sim/plugins/core/SimStudio.h"

#include <cstdio>
#include <cstdlib>

#include "sim/plugins/core/SimJournal.h"
#include "sim/plugins/core/SimScene.h"
#include "sim/studio/SceneFile.h"

namespace qlnxsim {
namespace {

template <class... Outs>
void ZeroOuts(Outs*... outs) {
    ((outs ? void(*outs = 0) : void()), ...);
}

}  // namespace

SimStudio::SimStudio(const SimFamily& family) : family_(family), lastRef_(family.refBase) {}

SimStudio::~SimStudio() { delivery_.Shutdown(); }

// ---- references ------------------------------------------------------------------------

QLNXRef SimStudio::NewRef(SimRef ref) {
    const QLNXRef id = ++lastRef_;
    refs_.emplace(id, std::move(ref));
    return id;
}

QLNXStatus SimStudio::NoteBadRef(QLNXRef ref) {
    // References count up and are never reused: one this module handed out before is gone.
    if (ref > family_.refBase && ref <= lastRef_) ++misuse_;
    return QLNX_BAD_REF;
}

QLNXStatus SimStudio::Find(QLNXRef ref, RefKind kind, SimRef*& out, bool allowGone) {
    out = nullptr;
    auto it = refs_.find(ref);
    if (it == refs_.end()) return NoteBadRef(ref);
    if (it->second.kind != kind) return QLNX_BAD_REF;
    if (!allowGone && it->second.camera != 0 && CameraGone(it->second.camera)) return QLNX_CAMERA_GONE;
    out = &it->second;
    return QLNX_OK;
}

SimCamera* SimStudio::CameraById(int32_t id) {
    auto it = cameras_.find(id);
    return it == cameras_.end() ? nullptr : it->second.get();
}

SimCamera* SimStudio::CameraByName(const std::string& name) {
    for (auto& [id, camera] : cameras_)
        if (!camera->Removed() && camera->Name() == name) return camera.get();
    return nullptr;
}

bool SimStudio::CameraGone(int32_t id) {
    const SimCamera* camera = CameraById(id);
    return !camera || camera->Removed();
}

std::vector<uint64_t> SimStudio::DropRef(QLNXRef ref) {
    auto it = refs_.find(ref);
    if (it == refs_.end()) return {};
    if ((it->second.kind == RefKind::IO || it->second.kind == RefKind::Image) && it->second.node)
        it->second.node->AddReader(-1);
    refs_.erase(it);
    return delivery_.RegistrationsOf(ref);
}

void SimStudio::Unregister(const std::vector<uint64_t>& registrations) {
    for (uint64_t id : registrations) delivery_.Unregister(id);
}

// ---- sessions --------------------------------------------------------------------------

QLNXStatus SimStudio::Initialize(int32_t mode, QLNXRef* session) {
    ZeroOuts(session);
    // A scripted 108 (already initialised) or 109 (driver too old) still comes with a session,
    // as it does from a real driver; any other scripted status comes without one.
    QLNXStatus answer = faults_.Enter("QLNXInitialize", kNoId);
    if (answer != 0 && answer != QLNX_ALREADY_INITIALIZED && answer != QLNX_DRIVER_TOO_OLD) return answer;
    if (answer == 0) answer = family_.initStatus;
    if (!session) return QLNX_INVALID_VALUE;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const QLNXRef id = ++lastRef_;
        sessions_[id].mode = mode;
        *session = id;
        if (!sceneLoaded_) LoadScene();
        SimJournal::Write("init " + std::to_string(id) + " mode=" + std::to_string(mode));
    }
    delivery_.Acquire();
    return answer;
}

QLNXStatus SimStudio::Terminate(QLNXRef session) {
    if (QLNXStatus s = faults_.Enter("QLNXTerminate", kNoId)) return s;
    std::vector<uint64_t> registrations;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sessions_.count(session)) return NoteBadRef(session);
        int32_t live = 0;
        for (auto it = refs_.begin(); it != refs_.end();) {
            if (it->second.session == session) {
                ++live;
                if ((it->second.kind == RefKind::IO || it->second.kind == RefKind::Image) && it->second.node)
                    it->second.node->AddReader(-1);
                it = refs_.erase(it);
            } else {
                ++it;
            }
        }
        leaked_ += live;
        sessions_.erase(session);
        registrations = delivery_.RegistrationsOfSession(session);
        SimJournal::Write("terminate " + std::to_string(session) + " live=" + std::to_string(live));
    }
    Unregister(registrations);
    delivery_.Release();
    return QLNX_OK;
}

void SimStudio::LoadScene() {
    sceneLoaded_ = true;
    if (family_.kind == FamilyKind::Reader) return;
    for (auto setup : SimScene::CamerasFor(family_.sceneName, std::getenv("TETHRIX_SIMULATE"))) {
        if (CameraByName(setup.name)) continue;
        const int32_t id = nextCamera_++;
        if (!setup.bytesPerSecond) setup.bytesPerSecond = simscene::DefaultRate(simscene::kFireBytesPerSecond);
        auto camera = std::make_unique<SimCamera>(id, family_, setup);
        PutCardPictures(*camera, setup.pictures);
        // The pictures on the card were taken earlier; the camera's clock shows the present.
        camera->SetClockToHostTime();
        AddSetupFaults(setup);
        cameras_.emplace(id, std::move(camera));
    }
}

void SimStudio::AddSetupFaults(const SimCameraSetup& setup) {
    for (const std::string& rule : setup.faults)
        if (!faults_.Add(rule)) std::fprintf(stderr, "tethrix scene: fault \"%s\" not understood\n", rule.c_str());
}

QLNXStatus SimStudio::FreeRef(QLNXRef ref) {
    if (QLNXStatus s = faults_.Enter("QLNXFreeRef", kNoId)) return s;
    std::vector<uint64_t> registrations;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!refs_.count(ref)) return NoteBadRef(ref);
        registrations = DropRef(ref);
    }
    Unregister(registrations);
    return QLNX_OK;
}

// ---- iterators -------------------------------------------------------------------------

void SimStudio::ResetIterator(SimRef& it) {
    it.position = 0;
    it.indices.clear();
    it.nodes.clear();
    switch (it.kind) {
        case RefKind::CameraIterator:
            for (const auto& [id, camera] : cameras_)
                if (!camera->Removed()) it.indices.push_back(id);
            break;
        case RefKind::PropertyIterator: {
            SimCamera* camera = CameraById(it.camera);
            for (size_t i = 0; camera && i < camera->Properties().size(); ++i)
                it.indices.push_back(static_cast<int32_t>(i));
            break;
        }
        case RefKind::DirectoryIterator:
            if (it.overCamera)
                it.nodes.push_back(it.node);
            else
                it.nodes = it.node->Children();
            break;
        default:
            break;
    }
}

QLNXStatus SimStudio::AllocCameraIterator(QLNXRef session, QLNXRef* iterator) {
    ZeroOuts(iterator);
    if (QLNXStatus s = faults_.Enter("QLNXAllocCameraIterator", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sessions_.count(session)) return NoteBadRef(session);
    if (!iterator) return QLNX_INVALID_VALUE;
    SimRef it;
    it.kind = RefKind::CameraIterator;
    it.session = session;
    ResetIterator(it);
    *iterator = NewRef(std::move(it));
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocPropertyIterator(QLNXRef camera, QLNXRef* iterator) {
    ZeroOuts(iterator);
    if (QLNXStatus s = faults_.Enter("QLNXAllocPropertyIterator", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    SimRef* cam = nullptr;
    if (QLNXStatus s = Find(camera, RefKind::Camera, cam)) return s;
    if (!iterator) return QLNX_INVALID_VALUE;
    SimRef it;
    it.kind = RefKind::PropertyIterator;
    it.session = cam->session;
    it.camera = cam->camera;
    ResetIterator(it);
    *iterator = NewRef(std::move(it));
    return QLNX_OK;
}

QLNXStatus SimStudio::AllocDirectoryIterator(QLNXRef cameraOrItem, QLNXRef* iterator) {
    ZeroOuts(iterator);
    if (QLNXStatus s = faults_.Enter("QLNXAllocDirectoryIterator", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = refs_.find(cameraOrItem);
    if (found == refs_.end()) return NoteBadRef(cameraOrItem);
    SimRef& owner = found->second;
    if (owner.kind != RefKind::Camera && owner.kind != RefKind::Item) return QLNX_BAD_REF;
    if (CameraGone(owner.camera)) return QLNX_CAMERA_GONE;
    if (!iterator) return QLNX_INVALID_VALUE;
    SimRef it;
    it.kind = RefKind::DirectoryIterator;
    it.session = owner.session;
    it.camera = owner.camera;
    it.overCamera = owner.kind == RefKind::Camera;
    it.node = it.overCamera ? CameraById(owner.camera)->Root() : owner.node;
    ResetIterator(it);
    *iterator = NewRef(std::move(it));
    return QLNX_OK;
}

QLNXStatus SimStudio::IteratorReset(QLNXRef iterator) {
    if (QLNXStatus s = faults_.Enter("QLNXIteratorReset", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = refs_.find(iterator);
    if (found == refs_.end()) return NoteBadRef(iterator);
    SimRef& it = found->second;
    if (it.kind != RefKind::CameraIterator && it.kind != RefKind::PropertyIterator &&
        it.kind != RefKind::DirectoryIterator)
        return QLNX_BAD_REF;
    if (it.camera != 0 && CameraGone(it.camera)) return QLNX_CAMERA_GONE;
    ResetIterator(it);
    return QLNX_OK;
}

QLNXStatus SimStudio::IteratorNext(QLNXRef iterator, QLNXRef* ref) {
    ZeroOuts(ref);
    if (QLNXStatus s = faults_.Enter("QLNXIteratorNext", kNoId)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = refs_.find(iterator);
    if (found == refs_.end()) return NoteBadRef(iterator);
    if (!ref) return QLNX_INVALID_VALUE;
    SimRef& it = found->second;
    if (it.camera != 0 && CameraGone(it.camera)) return QLNX_CAMERA_GONE;
    SimRef out;
    out.session = it.session;
    switch (it.kind) {
        case RefKind::CameraIterator:
            while (it.position < it.indices.size() && CameraGone(it.indices[it.position])) ++it.position;
            if (it.position >= it.indices.size()) return QLNX_END_OF_ITERATION;
            out.kind = RefKind::Camera;
            out.camera = it.indices[it.position++];
            break;
        case RefKind::PropertyIterator:
            if (it.position >= it.indices.size()) return QLNX_END_OF_ITERATION;
            out.kind = RefKind::Property;
            out.camera = it.camera;
            out.property = it.indices[it.position++];
            break;
        case RefKind::DirectoryIterator:
            if (it.position >= it.nodes.size()) return QLNX_END_OF_ITERATION;
            out.kind = RefKind::Item;
            out.camera = it.camera;
            out.node = it.nodes[it.position++];
            break;
        default:
            return QLNX_BAD_REF;
    }
    *ref = NewRef(std::move(out));
    return QLNX_OK;
}

// ---- notifications ---------------------------------------------------------------------

QLNXStatus SimStudio::SetCameraAddedNotification(QLNXRef session, QLNXCameraAddedFn fn, void* user) {
    if (QLNXStatus s = faults_.Enter("QLNXSetCameraAddedNotification", kNoId)) return s;
    std::vector<uint64_t> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sessions_.count(session)) return NoteBadRef(session);
        previous = delivery_.RegistrationsOf(session);
    }
    Unregister(previous);
    if (fn) {
        SimRegistration reg;
        reg.kind = RegistrationKind::CameraAdded;
        reg.owner = session;
        reg.session = session;
        reg.added = fn;
        reg.user = user;
        delivery_.Register(std::move(reg));
    }
    return QLNX_OK;
}

QLNXStatus SimStudio::SetCameraEventNotification(QLNXRef camera, QLNXCameraEventFn fn, void* user) {
    if (QLNXStatus s = faults_.Enter("QLNXSetCameraEventNotification", kNoId)) return s;
    std::vector<uint64_t> previous;
    SimRegistration reg;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        SimRef* cam = nullptr;
        if (QLNXStatus s = Find(camera, RefKind::Camera, cam, /*allowGone=*/!fn)) return s;
        previous = delivery_.RegistrationsOf(camera);
        reg.kind = RegistrationKind::CameraEvent;
        reg.owner = camera;
        reg.session = cam->session;
        reg.camera = cam->camera;
        reg.event = fn;
        reg.user = user;
    }
    Unregister(previous);
    if (fn) delivery_.Register(std::move(reg));
    return QLNX_OK;
}

QLNXStatus SimStudio::SetDirectoryUpdateNotification(QLNXRef iterator, QLNXDirectoryUpdateFn fn, void* user) {
    if (QLNXStatus s = faults_.Enter("QLNXSetDirectoryUpdateNotification", kNoId)) return s;
    std::vector<uint64_t> previous;
    SimRegistration reg;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        SimRef* it = nullptr;
        if (QLNXStatus s = Find(iterator, RefKind::DirectoryIterator, it, /*allowGone=*/!fn)) return s;
        previous = delivery_.RegistrationsOf(iterator);
        reg.kind = RegistrationKind::DirectoryUpdate;
        reg.owner = iterator;
        reg.session = it->session;
        reg.camera = it->camera;
        reg.folder = it->node;
        reg.update = fn;
        reg.user = user;
    }
    Unregister(previous);
    if (fn) delivery_.Register(std::move(reg));
    return QLNX_OK;
}

// ---- commands --------------------------------------------------------------------------

QLNXStatus SimStudio::SendCommand(QLNXRef camera, int32_t command) {
    if (QLNXStatus s = faults_.Enter("QLNXSendCommand", command)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    SimRef* cam = nullptr;
    if (QLNXStatus s = Find(camera, RefKind::Camera, cam)) return s;
    if (command != QLNX_COMMAND_TAKE_PICTURE) return QLNX_NOT_SUPPORTED;
    SimCamera& target = *CameraById(cam->camera);
    SimOnDemandFaults& faults = target.OnDemand();
    if (faults.busyCommands > 0) {
        --faults.busyCommands;
        return QLNX_BUSY;
    }
    if (faults.unplugAtShutter) {
        Unplug(target);
        return QLNX_CAMERA_GONE;
    }
    return TakePicture(target, SimShot{});
}

QLNXStatus SimStudio::NotSupported(const char* entry) {
    if (QLNXStatus s = faults_.Enter(entry, kNoId)) return s;
    return QLNX_NOT_SUPPORTED;
}

QLNXStatus SimStudio::IteratorFind(QLNXRef, int32_t, const void*, QLNXRef* ref) {
    if (ref) *ref = 0;
    return NotSupported("QLNXIteratorFind");
}

QLNXStatus SimStudio::Write(QLNXRef, uint32_t, const void*) { return NotSupported("QLNXWrite"); }

QLNXStatus SimStudio::SetPosition(QLNXRef, uint32_t) { return NotSupported("QLNXSetPosition"); }

QLNXStatus SimStudio::GetPosition(QLNXRef, uint32_t* position) {
    if (position) *position = 0;
    return NotSupported("QLNXGetPosition");
}

QLNXStatus SimStudio::StartCaptureSession(QLNXRef) { return NotSupported("QLNXStartCaptureSession"); }

QLNXStatus SimStudio::EndCaptureSession(QLNXRef) { return NotSupported("QLNXEndCaptureSession"); }

QLNXStatus SimStudio::GetImageRectangleWithTest(QLNXRef, int32_t, const QLNXRect*, const QLNXPlaneLayout*,
                                                QLNXProgressFn, void*, int32_t) {
    return NotSupported("QLNXGetImageRectangleWithTest");
}

QLNXStatus SimStudio::CheckImage(QLNXRef, int32_t* result) {
    if (result) *result = 0;
    return NotSupported("QLNXCheckImage");
}

}  // namespace qlnxsim
