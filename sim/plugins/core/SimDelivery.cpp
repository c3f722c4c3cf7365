#include "sim/plugins/core/SimDelivery.h"

namespace qlnxsim {

SimDelivery::~SimDelivery() { Stop(); }

void SimDelivery::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    threadId_ = thread_.get_id();
}

void SimDelivery::Stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        stop_ = true;
        running_ = false;
        ready_.clear();
        pending_.clear();
        thread = std::move(thread_);
    }
    wake_.notify_all();
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else if (thread.joinable()) thread.join();
    idle_.notify_all();
}

bool SimDelivery::Running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool SimDelivery::OnDeliveryThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && std::this_thread::get_id() == threadId_;
}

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
    if (!running_) {
        pending_.clear();
        return;
    }
    for (auto& n : pending_) ready_.push_back(std::move(n));
    pending_.clear();
    wake_.notify_all();
    if (std::this_thread::get_id() == threadId_) return;
    idle_.wait(lock, [this] { return !running_ || (ready_.empty() && !delivering_); });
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
    if (running_ && std::this_thread::get_id() == threadId_) return;
    idle_.wait(lock, [&] { return busyWith_ != id; });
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
    if (automatic_) ready_.push_back(std::move(note));
    else pending_.push_back(std::move(note));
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, reg] : registrations_) {
            if (reg.kind != RegistrationKind::CameraEvent || reg.camera != camera) continue;
            Note n;
            n.registration = id;
            n.event = event;
            n.word = word;
            n.path = path;
            Post(std::move(n));
        }
    }
    wake_.notify_all();
}

void SimDelivery::PostRawCameraEvent(int32_t camera, int32_t event, int32_t word, const char* pointer, int32_t length) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, reg] : registrations_) {
            if (reg.kind != RegistrationKind::CameraEvent || reg.camera != camera) continue;
            Note n;
            n.registration = id;
            n.event = event;
            n.word = word;
            n.raw = true;
            n.rawPointer = pointer;
            n.rawLength = length;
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

void SimDelivery::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !ready_.empty(); });
        if (stop_) return;
        Note note = std::move(ready_.front());
        ready_.pop_front();
        auto it = registrations_.find(note.registration);
        if (it != registrations_.end()) {
            const SimRegistration reg = it->second;
            busyWith_ = note.registration;
            delivering_ = true;
            lock.unlock();
            Deliver(note, reg);
            lock.lock();
            busyWith_ = 0;
            delivering_ = false;
        }
        if (ready_.empty() || busyWith_ == 0) idle_.notify_all();
    }
}

void SimDelivery::Deliver(const Note& note, const SimRegistration& reg) {
    try {
        switch (reg.kind) {
            case RegistrationKind::CameraAdded:
                if (reg.added) reg.added(reg.user);
                break;
            case RegistrationKind::CameraEvent:
                if (!reg.event) break;
                if (note.raw) reg.event(note.event, note.word, note.rawPointer, note.rawLength, reg.user);
                else if (note.path.empty()) reg.event(note.event, note.word, nullptr, 0, reg.user);
                else reg.event(note.event, note.word, note.path.data(), static_cast<int32_t>(note.path.size()), reg.user);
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
