#include "tests/support/raw_image/TestHandleLookup.h"

#include <map>
#include <mutex>

#include "raw_image/image/SdkHandleLookup.h"

namespace TethrixSdk {

namespace {

// Images are looked for from the render threads too.
struct Handles {
    std::mutex lock;
    int32_t last = 0;
    std::map<int32_t, SdkSource*> sources;
    std::map<int32_t, SdkImage*> images;
};

Handles& TheHandles() {
    static Handles handles;
    return handles;
}

template <class Object>
int32_t Add(std::map<int32_t, Object*>& table, Object* object) {
    Handles& handles = TheHandles();
    const std::lock_guard<std::mutex> hold(handles.lock);
    table[++handles.last] = object;
    return handles.last;
}

template <class Object>
Object* Find(std::map<int32_t, Object*>& table, int32_t handle) {
    const std::lock_guard<std::mutex> hold(TheHandles().lock);
    const auto found = table.find(handle);
    return found != table.end() ? found->second : nullptr;
}

}  // namespace

TestHandleLookup::TestHandleLookup() { SdkHandleLookup::Install(&FindSource, &FindImage); }

TestHandleLookup::~TestHandleLookup() { SdkHandleLookup::Install(nullptr, nullptr); }

int32_t TestHandleLookup::AddSource(SdkSource* source) { return Add(TheHandles().sources, source); }

int32_t TestHandleLookup::AddImage(SdkImage* image) { return Add(TheHandles().images, image); }

void TestHandleLookup::Remove(int32_t handle) {
    Handles& handles = TheHandles();
    const std::lock_guard<std::mutex> hold(handles.lock);
    handles.sources.erase(handle);
    handles.images.erase(handle);
}

SdkSource* TestHandleLookup::FindSource(int32_t handle) { return Find(TheHandles().sources, handle); }

SdkImage* TestHandleLookup::FindImage(int32_t handle) { return Find(TheHandles().images, handle); }

}  // namespace TethrixSdk
