#include "sim/fire/SimFireBus.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>

#include "platform/Clock.h"
#include "platform/Devices.h"

namespace simfire {

using Platform::fw1394::Handle;
using Platform::fw1394::RangeRecord;
using Platform::fw1394::Request;
using Target = Sbp2Target;
namespace fw = Platform::fw1394;

struct SimFireBus::Range {
    uint64_t address = 0;
    uint32_t length = 0;
    uint8_t* buffer = nullptr;
    uint32_t mode1 = 0;
    uint32_t mode2 = 0;
    std::deque<std::array<uint8_t, 32>> queued;  // status writes no WaitWrite took yet
};

struct SimFireBus::HandleState {
    uint32_t camera = 0;
    bool gone = false;  // the camera left the bus
    std::vector<Range> ranges;
    struct WaitWrite {
        uint64_t address = 0;
        uint8_t* buffer = nullptr;
        Request* request = nullptr;
    };
    std::deque<WaitWrite> waitWrites;
    std::vector<Request*> waitResets;
    std::vector<Request*> transfers;  // host reads and writes still on their way

    bool Overlaps(uint64_t address, uint32_t length) const {
        for (const Range& r : ranges)
            if (address < r.address + r.length && r.address < address + length) return true;
        return false;
    }
    Range* RangeAt(uint64_t address, uint32_t length) {
        for (Range& r : ranges)
            if (address >= r.address && address + length <= r.address + r.length) return &r;
        return nullptr;
    }
};

struct SimFireBus::Slot {
    uint32_t id = 0;
    uint32_t instance = 0;
    std::string path;
    std::unique_ptr<CameraLink> link;
    std::unique_ptr<SimFireCamera> camera;
};

class SimFireBus::CameraLink final : public FireLink {
public:
    CameraLink(SimFireBus& bus, uint32_t camera) : bus_(bus), camera_(camera) {}
    bool ReadHost(uint64_t address, void* out, uint32_t length) override {
        return bus_.DeviceRead(camera_, address, out, length);
    }
    bool WriteHost(uint64_t address, const void* data, uint32_t length) override {
        return bus_.DeviceWrite(camera_, address, data, length);
    }
    void ScheduleUs(uint64_t delayUs, std::function<void()> action) override {
        bus_.ScheduleLocked(camera_, delayUs, std::move(action));
    }
    void ResetBus() override { bus_.BusResetLocked(); }
    void LeaveBus(uint32_t returnAfterMs) override {
        Slot* slot = bus_.FindSlot(camera_);
        if (!slot) return;
        if (returnAfterMs) {
            CameraConfig config = slot->camera->StateToReturnWith();
            SimFireBus* bus = &bus_;  // this link goes with the camera
            bus_.ScheduleLocked(0, uint64_t{returnAfterMs} * 1000u,
                                [bus, config]() mutable { bus->PlugLocked(std::move(config)); });
        }
        bus_.UnplugLocked(camera_);
    }
    void Log(const std::string& line) override { bus_.LogLocked(camera_, line); }
    void CountDroppedStatus() override { ++bus_.counters_.droppedStatuses; }
    void CountWithheldStatus() override { ++bus_.counters_.withheldStatuses; }

private:
    SimFireBus& bus_;
    uint32_t camera_;
};

SimFireBus::SimFireBus() = default;

SimFireBus::~SimFireBus() {
    StopLinkThread();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& [handle, state] : handles_) {
        for (auto& w : state->waitWrites) CompleteRequest(*w.request, fw::kAborted, 0);
        for (Request* r : state->waitResets) CompleteRequest(*r, fw::kAborted, 0);
        for (Request* r : state->transfers) CompleteRequest(*r, fw::kAborted, 0);
    }
}

// --- scripting ---------------------------------------------------------------------------

uint32_t SimFireBus::Plug(CameraConfig config) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const uint32_t id = PlugLocked(std::move(config));
    AfterHostCall();
    return id;
}

uint32_t SimFireBus::PlugLocked(CameraConfig config) {
    auto slot = std::make_unique<Slot>();
    slot->id = ++lastCamera_;
    slot->instance = ++lastInstance_;
    slot->path = "sim1394#cam" + std::to_string(slot->instance) + "#" + Platform::devices::kFireCameraInterfaceText;
    slot->link = std::make_unique<CameraLink>(*this, slot->id);
    slot->camera = std::make_unique<SimFireCamera>(*slot->link, std::move(config));
    const uint32_t id = slot->id;
    const std::string path = slot->path;
    slots_[id] = std::move(slot);
    LogLocked(id, "plug " + path);
    if (sink_) sink_(Platform::devices::kDbtDeviceArrival, path);
    return id;
}

bool SimFireBus::Unplug(uint32_t camera) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const bool done = UnplugLocked(camera);
    AfterHostCall();
    return done;
}

bool SimFireBus::UnplugLocked(uint32_t camera) {
    auto it = slots_.find(camera);
    if (it == slots_.end()) return false;
    for (auto& [handle, state] : handles_) {
        if (state->camera != camera || state->gone) continue;
        state->gone = true;
        for (auto& w : state->waitWrites) CompleteRequest(*w.request, fw::kNotConnected, 0);
        for (Request* r : state->waitResets) CompleteRequest(*r, fw::kNotConnected, 0);
        for (Request* r : state->transfers) CompleteRequest(*r, fw::kNotConnected, 0);
        state->waitWrites.clear();
        state->waitResets.clear();
        state->transfers.clear();
        state->ranges.clear();
    }
    std::erase_if(scheduled_, [&](const auto& entry) { return entry.second.camera == camera; });
    const std::string path = it->second->path;
    LogLocked(camera, "unplug " + path);
    leaving_.push_back(std::move(it->second));  // its own work may be running now
    slots_.erase(it);
    if (!pumping_) leaving_.clear();
    if (sink_) sink_(Platform::devices::kDbtDeviceRemoveComplete, path);
    return true;
}

void SimFireBus::BusReset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    BusResetLocked();
    AfterHostCall();
}

void SimFireBus::BusResetLocked() {
    ++counters_.busResets;
    LogLocked(0, "bus reset");
    for (auto& [handle, state] : handles_) {
        for (Request* r : state->waitResets) CompleteRequest(*r, 0, 0);
        state->waitResets.clear();
    }
    for (auto& [id, slot] : slots_) slot->camera->Target().OnBusReset();
}

bool SimFireBus::Event(uint32_t camera, uint32_t code, const std::vector<uint8_t>& payload) {
    return WithCamera(camera, [&](SimFireCamera& c) { c.Target().PostEvent(code, payload); });
}

bool SimFireBus::Flood(uint32_t camera, uint32_t count) {
    return WithCamera(camera, [&](SimFireCamera& c) { c.Target().Flood(count); });
}

bool SimFireBus::InsertCard(uint32_t camera, uint32_t card) {
    return WithCamera(camera, [&](SimFireCamera& c) { c.Commands().InsertCard(card); });
}

bool SimFireBus::RemoveCard(uint32_t camera, uint32_t card) {
    return WithCamera(camera, [&](SimFireCamera& c) { c.Commands().RemoveCard(card); });
}

bool SimFireBus::AddFault(uint32_t camera, const FaultRule& rule) {
    return WithCamera(camera, [&](SimFireCamera& c) { c.Target().AddFault(rule); });
}

bool SimFireBus::WithCamera(uint32_t camera, const std::function<void(SimFireCamera&)>& use) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Slot* slot = FindSlot(camera);
    if (!slot) return false;
    use(*slot->camera);
    AfterHostCall();
    return true;
}

std::string SimFireBus::DevicePath(uint32_t camera) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Slot* slot = FindSlot(camera);
    return slot ? slot->path : std::string();
}

uint32_t SimFireBus::Instance(uint32_t camera) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Slot* slot = FindSlot(camera);
    return slot ? slot->instance : 0;
}

std::vector<uint32_t> SimFireBus::Cameras() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<uint32_t> ids;
    for (const auto& [id, slot] : slots_) ids.push_back(id);
    return ids;
}

bool SimFireBus::DeviceWriteForTesting(uint32_t camera, uint64_t address, const void* data, uint32_t length) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return FindSlot(camera) && DeviceWrite(camera, address, data, length);
}

SimFireBus::Slot* SimFireBus::FindSlot(uint32_t camera) {
    auto it = slots_.find(camera);
    return it == slots_.end() ? nullptr : it->second.get();
}

// --- time -----------------------------------------------------------------------------------

void SimFireBus::ScheduleLocked(uint32_t camera, uint64_t delayUs, std::function<void()> action) {
    const uint64_t due = Platform::PerformanceCounter() + delayUs;
    scheduled_.emplace(std::make_pair(due, ++order_), Scheduled{camera, std::move(action)});
    wake_.notify_all();
}

uint32_t SimFireBus::PumpLocked() {
    uint32_t ran = 0;
    ++pumping_;
    for (;;) {
        if (scheduled_.empty() || scheduled_.begin()->first.first > Platform::PerformanceCounter()) break;
        Scheduled next = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        if (next.camera != 0 && !FindSlot(next.camera)) continue;
        next.action();
        ++ran;
    }
    if (--pumping_ == 0) leaving_.clear();
    return ran;
}

void SimFireBus::AfterHostCall() {
    if (inline_ && !pumping_) PumpLocked();
}

uint32_t SimFireBus::Pump() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return PumpLocked();
}

void SimFireBus::SetInlinePumping(bool on) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    inline_ = on;
}

uint64_t SimFireBus::NextDueUs() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return scheduled_.empty() ? std::numeric_limits<uint64_t>::max() : scheduled_.begin()->first.first;
}

uint64_t SimFireBus::NextDueMs() {
    const uint64_t due = NextDueUs();
    return due == std::numeric_limits<uint64_t>::max() ? due : (due + 999u) / 1000u;
}

void SimFireBus::StartLinkThread() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (link_.joinable()) return;
    stopLink_ = false;
    link_ = std::thread([this] { LinkLoop(); });
}

void SimFireBus::StopLinkThread() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        stopLink_ = true;
    }
    wake_.notify_all();
    if (link_.joinable()) link_.join();
}

void SimFireBus::LinkLoop() {
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    while (!stopLink_) {
        PumpLocked();
        // Under a test clock the wait looks at the clock every millisecond; on the real one it
        // ends at the microsecond the next action is due.
        const bool virtualClock = Platform::Clock::Current().IsVirtual();
        const uint64_t due =
            scheduled_.empty() ? std::numeric_limits<uint64_t>::max() : scheduled_.begin()->first.first;
        if (virtualClock) {
            wake_.wait_for(lock, std::chrono::milliseconds(1));
        } else if (due != std::numeric_limits<uint64_t>::max()) {
            const uint64_t now = Platform::PerformanceCounter();
            const uint64_t wait = std::min<uint64_t>(due > now ? due - now : 0, 1000000u);
            wake_.wait_for(lock, std::chrono::microseconds(wait));
        } else {
            wake_.wait(lock);
        }
    }
}

// --- observing --------------------------------------------------------------------------------

SimFireCounters SimFireBus::Counters() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    SimFireCounters c = counters_;
    c.openHandles = uint32_t(handles_.size());
    c.exposedRanges = 0;
    c.pendingRequests = 0;
    for (const auto& [handle, state] : handles_) {
        c.exposedRanges += uint32_t(state->ranges.size());
        c.pendingRequests += uint32_t(state->waitWrites.size() + state->waitResets.size() + state->transfers.size());
    }
    return c;
}

std::vector<SimExposedRange> SimFireBus::ExposedRanges(Handle handle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<SimExposedRange> ranges;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return ranges;
    for (const Range& r : it->second->ranges) ranges.push_back({r.address, r.length, r.mode1, r.mode2});
    return ranges;
}

std::vector<std::string> SimFireBus::Transcript() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return transcript_;
}

void SimFireBus::ClearTranscript() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    transcript_.clear();
}

void SimFireBus::KeepTranscript(bool keep) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    keepTranscript_ = keep;
    if (!keep) std::vector<std::string>().swap(transcript_);
}

void SimFireBus::LogLocked(uint32_t camera, const std::string& line) {
    if (!keepTranscript_) return;
    transcript_.push_back(std::to_string(Platform::NowMs()) + " cam" + std::to_string(camera) + " " + line);
}

// --- device side ---------------------------------------------------------------------------------

bool SimFireBus::DeviceRead(uint32_t camera, uint64_t address, void* out, uint32_t length) {
    for (auto& [handle, state] : handles_) {
        if (state->camera != camera || state->gone) continue;
        if (Range* r = state->RangeAt(address, length)) {
            std::memcpy(out, r->buffer + (address - r->address), length);
            return true;
        }
    }
    return false;
}

bool SimFireBus::DeviceWrite(uint32_t camera, uint64_t address, const void* data, uint32_t length) {
    for (auto& [handle, state] : handles_) {
        if (state->camera != camera || state->gone) continue;
        Range* r = state->RangeAt(address, length);
        if (!r) continue;
        auto waiting = std::find_if(state->waitWrites.begin(), state->waitWrites.end(),
                                    [&](const auto& w) { return w.address == address; });
        const bool statusWrite = length == 32 && (waiting != state->waitWrites.end() || r->mode1 == 2);
        if (!statusWrite) {
            std::memcpy(r->buffer + (address - r->address), data, length);
            return true;
        }
        if (waiting == state->waitWrites.end()) {
            if (r->queued.size() >= fw::kMaxQueuedWritesPerRange) {
                ++counters_.droppedWrites;
                LogLocked(camera, "device write dropped");
                return true;
            }
            std::array<uint8_t, 32> block;
            std::memcpy(block.data(), data, 32);
            r->queued.push_back(block);
            return true;
        }
        std::memcpy(r->buffer + (address - r->address), data, 32);
        if (waiting->buffer && waiting->buffer != r->buffer + (address - r->address))
            std::memcpy(waiting->buffer, data, 32);
        Request* request = waiting->request;
        state->waitWrites.erase(waiting);
        CompleteRequest(*request, 0, 32);
        return true;
    }
    return false;
}

// --- FireBus ---------------------------------------------------------------------------------------

std::vector<fw::DeviceInterface> SimFireBus::Enumerate() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<fw::DeviceInterface> list;
    for (const auto& [id, slot] : slots_) list.push_back({slot->path, slot->instance});
    return list;
}

uint32_t SimFireBus::Open(const std::string& path, Handle handle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& [id, slot] : slots_) {
        if (slot->path != path) continue;
        auto state = std::make_unique<HandleState>();
        state->camera = id;
        handles_[handle] = std::move(state);
        return 0;
    }
    return fw::kNoSuchDevice;
}

void SimFireBus::Close(Handle handle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return;
    for (auto& w : it->second->waitWrites) CompleteRequest(*w.request, fw::kAborted, 0);
    for (Request* r : it->second->waitResets) CompleteRequest(*r, fw::kAborted, 0);
    for (Request* r : it->second->transfers) CompleteRequest(*r, fw::kAborted, 0);
    handles_.erase(it);
}

SimFireBus::HandleState* SimFireBus::LiveHandle(Handle handle, uint32_t* error) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        *error = fw::kInvalidHandle;
        return nullptr;
    }
    if (it->second->gone) {
        *error = fw::kNotConnected;
        return nullptr;
    }
    return it->second.get();
}

uint32_t SimFireBus::Read(Handle handle, uint64_t address, void* buffer, uint32_t length, Request& request) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    AfterHostCall();
    uint32_t error = 0;
    HandleState* state = LiveHandle(handle, &error);
    if (!state) return error;
    Target& target = FindSlot(state->camera)->camera->Target();
    if (hostLatencyMs_ == 0) {
        if (const uint32_t rc = target.HostRead(address, buffer, length)) return rc;
        BeginRequest(request);
        CompleteRequest(request, 0, length);
        return 0;
    }
    BeginRequest(request);
    state->transfers.push_back(&request);
    Request* pending = &request;
    ScheduleLocked(state->camera, uint64_t{hostLatencyMs_} * 1000u, [this, handle, address, buffer, length, pending] {
        FinishTransfer(
            handle, pending, [&](Target& t) { return t.HostRead(address, buffer, length); }, length);
    });
    return fw::kPending;
}

uint32_t SimFireBus::Write(Handle handle, uint64_t address, const void* buffer, uint32_t length, Request& request) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint32_t error = 0;
    HandleState* state = LiveHandle(handle, &error);
    if (!state) return error;
    Target& target = FindSlot(state->camera)->camera->Target();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (hostLatencyMs_ == 0) {
        const uint32_t rc = target.HostWrite(address, bytes, length);
        if (rc) {
            LogLocked(state->camera, "host write refused with " + std::to_string(rc));
            return rc;
        }
        BeginRequest(request);
        CompleteRequest(request, 0, length);
        AfterHostCall();
        return 0;
    }
    BeginRequest(request);
    state->transfers.push_back(&request);
    Request* pending = &request;
    std::vector<uint8_t> copy(bytes, bytes + length);
    ScheduleLocked(state->camera, uint64_t{hostLatencyMs_} * 1000u, [this, handle, address, copy, pending] {
        FinishTransfer(
            handle, pending, [&](Target& t) { return t.HostWrite(address, copy.data(), uint32_t(copy.size())); },
            uint32_t(copy.size()));
    });
    return fw::kPending;
}

void SimFireBus::FinishTransfer(Handle handle, Request* request, const std::function<uint32_t(Target&)>& transfer,
                                uint32_t length) {
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second->gone) return;  // completed by Close or Unplug already
    HandleState& state = *it->second;
    std::erase(state.transfers, request);
    const uint32_t rc = transfer(FindSlot(state.camera)->camera->Target());
    CompleteRequest(*request, rc, rc ? 0 : length);
}

void SimFireBus::SetHostLatencyMs(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    hostLatencyMs_ = ms;
}

uint32_t SimFireBus::Control(Handle handle, uint32_t ioctl, RangeRecord* range, Request* request) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint32_t error = 0;
    HandleState* state = LiveHandle(handle, &error);
    if (!state) return error;
    auto completeNow = [&](uint32_t rc) {
        if (request) {
            BeginRequest(*request);
            CompleteRequest(*request, rc, 0);
        }
        return rc;
    };
    switch (ioctl) {
        case fw::kIoctlExpose: {
            if (!range->buffer || range->length == 0 || state->Overlaps(range->Address(), range->length))
                return fw::kInvalidParameter;
            state->ranges.push_back(Range{
                range->Address(), range->length, static_cast<uint8_t*>(range->buffer), range->mode1, range->mode2, {}});
            return completeNow(0);
        }
        case fw::kIoctlWithdraw: {
            auto it = std::find_if(state->ranges.begin(), state->ranges.end(),
                                   [&](const Range& r) { return r.address == range->Address(); });
            if (it == state->ranges.end()) return fw::kInvalidParameter;
            const uint64_t start = it->address, end = it->address + it->length;
            std::erase_if(state->waitWrites, [&](const auto& w) {
                if (w.address < start || w.address >= end) return false;
                CompleteRequest(*w.request, fw::kAborted, 0);
                return true;
            });
            state->ranges.erase(it);
            return completeNow(0);
        }
        case fw::kIoctlWaitWrite: {
            Range* r = state->RangeAt(range->Address(), 32);
            if (!r) return fw::kInvalidParameter;
            BeginRequest(*request);
            uint8_t* target =
                range->buffer ? static_cast<uint8_t*>(range->buffer) : r->buffer + (range->Address() - r->address);
            if (!r->queued.empty()) {
                std::memcpy(r->buffer + (range->Address() - r->address), r->queued.front().data(), 32);
                if (target != r->buffer + (range->Address() - r->address))
                    std::memcpy(target, r->queued.front().data(), 32);
                r->queued.pop_front();
                CompleteRequest(*request, 0, 32);
                return 0;
            }
            state->waitWrites.push_back({range->Address(), target, request});
            AfterHostCall();
            return fw::kPending;
        }
        case fw::kIoctlWaitReset:
            BeginRequest(*request);
            state->waitResets.push_back(request);
            return fw::kPending;
        default:
            return 1;
    }
}

void SimFireBus::Subscribe(fw::BusNoticeSink sink) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sink_ = std::move(sink);
}

}  // namespace simfire
