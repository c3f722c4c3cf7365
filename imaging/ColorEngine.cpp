// The engine's life, its profile table and the names of looks.
#include "imaging/ColorEngine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/OrxErrp.h"
#include "platform/ColorSystem.h"
#include "platform/DebugOutput.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {
namespace {

ColorEngine* g_engine = nullptr;

// toupper per character in the "C" locale, on unsigned char as it must be.
std::string UpperCase(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 'a' + 'A');
    }
    return upper;
}

}  // namespace

ColorEngine* ColorEngine::Get(int unused, int withProPhotoAlias) {
    if (g_engine) return g_engine;
    auto* engine = new (std::nothrow) ColorEngine();
    if (!engine) return nullptr;
    // Set-up makes profiles, which ask the engine for its library instance.
    g_engine = engine;
    engine->Setup(unused, withProPhotoAlias);
    return engine;
}

ColorEngine* ColorEngine::Peek() { return g_engine; }

void ColorEngine::DeleteInstance() { delete g_engine; }

ColorEngine::ColorEngine() {
    for (int i = 0; i < kMaxDirectories; ++i) directories_[size_t(i)].folder = directoryNames_[size_t(i)].data();
}

ColorEngine::~ColorEngine() {
    if (instance_ != 0) {
        cache_.clear();
        cacheCount_ = 0;
        profiles_.clear();
        if (SpTerminate(&instance_) != 0) {
            Platform::OutputDebugString("ColorEngine::~ColorEngine: the library refused to end instance " +
                                        std::to_string(instance_));
        }
        instance_ = 0;
    }
    if (g_engine == this) g_engine = nullptr;
}

OrxRef<ColorProfile> ColorEngine::GetProfile(const std::string& name) const {
    auto it = profiles_.find(name);
    return it == profiles_.end() ? OrxRef<ColorProfile>() : it->second;
}

OrxRef<ColorProfile> ColorEngine::FindProfile(const std::string& name) const {
    if (OrxRef<ColorProfile> exact = GetProfile(name)) return exact;
    for (const auto& [key, profile] : profiles_) {
        if (NamesMatch(key, name)) return profile;
    }
    return {};
}

bool ColorEngine::NamesMatch(const std::string& a, const std::string& b) const {
    if (a == b) return true;
    const std::string upperA = UpperCase(a);
    const std::string upperB = UpperCase(b);
    if (upperA == upperB) return true;
    auto alias = aliases_.find(upperA);
    if (alias != aliases_.end() && alias->second == upperB) return true;
    alias = aliases_.find(upperB);
    return alias != aliases_.end() && alias->second == upperA;
}

bool ColorEngine::RegisterProfile(const OrxRef<ColorSpaceDesc>& desc) {
    auto* profile = dynamic_cast<ColorProfile*>(desc.Get());
    if (!profile) return false;
    const std::string name = profile->GetName();
    if (std::find(excludedNames_.begin(), excludedNames_.end(), name) != excludedNames_.end()) return false;
    for (auto it = profiles_.begin(); it != profiles_.end(); ++it) {
        if (!NamesMatch(it->first, name)) continue;
        if (profile->Version() <= it->second->Version()) return false;
        profiles_.erase(it);
        profiles_.insert_or_assign(name, OrxRef<ColorProfile>(profile));
        return true;
    }
    profiles_.emplace(name, OrxRef<ColorProfile>(profile));
    return true;
}

OrxRef<ColorProfile> ColorEngine::GetMonitorProfile() {
    OrxRef<ColorProfile> monitor = LoadProfileFile(Platform::ColorSystem::Current().MonitorProfilePath());
    if (monitor) RegisterProfile(monitor);
    return monitor;
}

OrxRef<ColorProfile> ColorEngine::LoadUnnamedProfile() {
    OrxRef<ColorProfile> profile = LoadProfileFile(std::string());
    if (profile) RegisterProfile(profile);
    return profile;
}

OrxRef<ColorProfile> ColorEngine::LoadProfileFile(const std::string& path) {
    SpLoadRecord record{};
    uint32_t handle = 0;
    if (SpProfileLoadProfile(instance_, path.c_str(), &record, &handle) != 0) return {};
    ProfileHandle owner(handle);
    return OrxRef<ColorProfile>(new ColorProfile(std::move(owner)));
}

int ColorEngine::RemoveUnknownNames(std::vector<std::string>& names) const {
    int removed = 0;
    for (auto it = names.begin(); it != names.end();) {
        if (profiles_.count(*it) != 0) {
            ++it;
            continue;
        }
        it = names.erase(it);
        ++removed;
        if (it != names.end()) ++it;  // the name after a removal is not looked at in this pass
    }
    return removed;
}

int ColorEngine::RemoveRepeatedNames(std::vector<std::string>& names) {
    int removed = 0;
    std::string lastKept = " ";
    for (auto it = names.begin(); it != names.end();) {
        if (*it != lastKept) {
            lastKept = *it;
            ++it;
            continue;
        }
        it = names.erase(it);
        ++removed;
        if (it != names.end()) ++it;  // passed over, as in RemoveUnknownNames
    }
    return removed;
}

bool ColorEngine::NameLessNoCase(const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); }

std::vector<std::string> ColorEngine::GetDirectories() const {
    std::vector<std::string> folders;
    for (int i = 0; i < directoryCount_ && i < kMaxDirectories; ++i) folders.push_back(DirectoryName(i));
    return folders;
}

std::vector<std::string> ColorEngine::GetProfileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : profiles_) names.push_back(entry.first);
    return names;
}

std::string ColorEngine::DirectoryName(int index) const {
    const auto& buffer = directoryNames_[size_t(index)];
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void ColorEngine::SetDirectoryName(int index, const std::string& folder) {
    auto& buffer = directoryNames_[size_t(index)];
    const size_t length = std::min(folder.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), folder.data(), length);
    buffer[length] = '\0';
}

}  // namespace PictavelCore
