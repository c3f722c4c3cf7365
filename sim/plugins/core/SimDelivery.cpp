#include "sim/plugins/core/SimDelivery.h"

namespace qlnxsim {

SimDelivery::~SimDelivery() { Shutdown(); }

void SimDelivery::Acquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++users_;
    if (running_) return;
    running_ = true;
    const uint64_t generation = ++generation_;
    thread_ = std::thread([this, generation] { Loop(generation); });
}

void SimDelivery::StopLocked() {
    if (!running_) return;
    running_ = false;
    ++generation_;
    ready_.clear();
    pending_.clear();
    retired_.push_back(std::move(thread_));
}

void SimDelivery::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (users_ > 0) --users_;
        if (users_ > 0) return;
        StopLocked();
    }
    wake_.notify_all();
    idle_.notify_all();
    JoinRetired();
}

void SimDelivery::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        users_ = 0;
        StopLocked();
    }
    wake_.notify_all();
    idle_.notify_all();
    JoinRetired();
}

void SimDelivery::JoinRetired() {
    std::vector<std::thread> retired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        retired.swap(retired_);
    }
    std::vector<std::thread> own;
    for (auto& thread : retired) {
        if (thread.get_id() == std::this_thread::get_id())
            own.push_back(std::move(thread));
        else if (thread.joinable())
            thread.join();
    }
    if (own.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& thread : own) retired_.push_back(std::move(thread));
}

bool SimDelivery::OnDeliveryThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return OnDeliveryThreadLocked();
}

bool SimDelivery::OnDeliveryThreadLocked() const { return deliveryThreads_.count(std::this_thread::get_id()) != 0; }

void SimDelivery::SetAutomatic(bool automatic) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        automatic_ = automatic;
        if (automatic) {
            for (auto& n : pending_) ready_.push_back(std::move(n));
            pending_.clear();
        }
    }
    wake_.notify_all();
}

void SimDelivery::Pump() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) {
        for (auto& n : pending_) ready_.push_back(std::move(n));
        wake_.notify_all();
    }
    pending_.clear();
    if (OnDeliveryThreadLocked()) return;
    idle_.wait(lock, [this] { return (!running_ || ready_.empty()) && busy_.empty(); });
}

void SimDelivery::DropQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    ready_.clear();
}

uint64_t SimDelivery::Register(SimRegistration registration) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextId_++;
    registrations_.emplace(id, std::move(registration));
    return id;
}

void SimDelivery::Unregister(uint64_t id) {
    std::unique_lock<std::mutex> lock(mutex_);
    registrations_.erase(id);
    if (OnDeliveryThreadLocked()) return;
    idle_.wait(lock, [&] { return busy_.count(id) == 0; });
}

std::vector<uint64_t> SimDelivery::RegistrationsOf(QLNXRef owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> out;
    for (const auto& [id, reg] : registrations_)
        if (reg.owner == owner) out.push_back(id);
    return out;
}

std::vector<uint64_t> SimDelivery::RegistrationsOfSession(QLNXRef session) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> out;
    for (const auto& [id, reg] : registrations_)
        if (reg.session == session) out.push_back(id);
    return out;
}

void SimDelivery::Post(Note note) {
    // caller holds mutex_
    if (automatic_)
        ready_.push_back(std::move(note));
    else
        pending_.push_back(std::move(note));
}

void SimDelivery::PostCameraAdded() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, reg] : registrations_) {
            if (reg.kind != RegistrationKind::CameraAdded) continue;
            Note n;
            n.registration = id;
            Post(std::move(n));
        }
    }
    wake_.notify_all();
}

void SimDelivery::PostCameraEvent(int32_t camera, int32_t event, int32_t word, const std::string& path) {
    Note n;
    n.event = event;
    n.word = word;
    n.path = path;
    PostToCameraListeners(camera, n);
}

void SimDelivery::PostRawCameraEvent(int32_t camera, int32_t event, int32_t word, const char* pointer, int32_t length) {
    Note n;
    n.event = event;
    n.word = word;
    n.raw = true;
    n.rawPointer = pointer;
    n.rawLength = length;
    PostToCameraListeners(camera, n);
}

void SimDelivery::PostToCameraListeners(int32_t camera, const Note& note) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, reg] : registrations_) {
            if (reg.kind != RegistrationKind::CameraEvent || reg.camera != camera) continue;
            Note n = note;
            n.registration = id;
            Post(std::move(n));
        }
    }
    wake_.notify_all();
}

void SimDelivery::PostDirectoryUpdate(const SimNode* folder, int32_t code) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, reg] : registrations_) {
            if (reg.kind != RegistrationKind::DirectoryUpdate || reg.folder.get() != folder) continue;
            Note n;
            n.registration = id;
            n.word = code;
            Post(std::move(n));
        }
    }
    wake_.notify_all();
}

void SimDelivery::Loop(uint64_t generation) {
    std::unique_lock<std::mutex> lock(mutex_);
    deliveryThreads_.insert(std::this_thread::get_id());
    while (true) {
        wake_.wait(lock, [&] { return generation_ != generation || !ready_.empty(); });
        if (generation_ != generation) break;
        Note note = std::move(ready_.front());
        ready_.pop_front();
        auto it = registrations_.find(note.registration);
        if (it != registrations_.end()) {
            const SimRegistration reg = it->second;
            const auto mark = busy_.insert(note.registration);
            lock.unlock();
            Deliver(note, reg);
            lock.lock();
            busy_.erase(mark);
        }
        idle_.notify_all();
    }
    deliveryThreads_.erase(std::this_thread::get_id());
}

void SimDelivery::Deliver(const Note& note, const SimRegistration& reg) {
    try {
        switch (reg.kind) {
            case RegistrationKind::CameraAdded:
                if (reg.added) reg.added(reg.user);
                break;
            case RegistrationKind::CameraEvent:
                if (!reg.event) break;
                if (note.raw)
                    reg.event(note.event, note.word, note.rawPointer, note.rawLength, reg.user);
                else if (note.path.empty())
                    reg.event(note.event, note.word, nullptr, 0, reg.user);
                else
                    reg.event(note.event, note.word, note.path.data(), static_cast<int32_t>(note.path.size()),
                              reg.user);
                break;
            case RegistrationKind::DirectoryUpdate:
                if (reg.update) reg.update(reg.user, note.word);
                break;
        }
    } catch (...) {
        // A callback that throws must not end the delivery thread.
    }
}

}  // namespace qlnxsim
