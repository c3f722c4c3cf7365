// Set-up: the library instance, the profile folders, the aliases, the looks, the output
// profiles and the fixed profile files.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/IccSignature.h"
#include "platform/ColorSystem.h"
#include "platform/DebugOutput.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {
namespace {

constexpr int32_t kFolderBufferSize = 255;
constexpr size_t kLongestFolder = kFolderBufferSize - 1;
constexpr int32_t kOutOfMemory = 10900;
constexpr uint32_t kLookTag = IccSignature("T011");
constexpr uint32_t kLookTagValue = 11;

SpSearchCriterion Criterion(uint32_t code, uint32_t signature) {
    SpSearchCriterion criterion{};
    criterion.code = code;
    criterion.signature = signature;
    return criterion;
}

const std::pair<const char*, const char*> kAliases[] = {
    {"LUMO LOOK PRODUCT", "TALVO TLX PRODUCT LOOK"},
    {"TALVO PROFESSIONAL PRODUCT", "TALVO TLX PRODUCT LOOK"},
    {"LUMO LOOK PORTRAIT", "TALVO TLX PORTRAIT LOOK"},
    {"TALVO PROFESSIONAL PORTRAIT", "TALVO TLX PORTRAIT LOOK"},
    {"TALVO PROFESSIONAL PORTRAIT REDUCED SAT.", "TALVO TLX PORTRAIT REDUCED LOOK"},
    {"TALVO PROFESSIONAL PRODUCT REDUCED SAT.", "TALVO TLX PRODUCT REDUCED LOOK"},
    {"TALVO PROFESSIONAL PRODUCT GRAYSCALE", "TALVO TLX PRODUCT GRAYSCALE LOOK"},
    {"TALVO PROFESSIONAL PORTRAIT GRAYSCALE", "TALVO TLX PORTRAIT GRAYSCALE LOOK"},
    {"TALVO PROFESSIONAL B&W NORMAL", "TALVO TLX B&W NORMAL"},
    {"TALVO PROFESSIONAL B&W ORVEL #25", "TALVO TLX B&W ORVEL #25"},
    {"TALVO PROFESSIONAL B&W ORVEL #8", "TALVO TLX B&W ORVEL #8"},
    {"TALVO PROFESSIONAL HIGH CONTRAST", "TALVO TLX HIGH CONTRAST"},
    {"TALVO PROFESSIONAL PORTRAIT HI COLOR", "TALVO TLX PORTRAIT HICOLOR"},
    {"TALVO PROFESSIONAL PORTRAIT HICOLORHOLD", "TALVO TLX PORTRAIT HICOLOR HOLD"},
    {"TALVO PROFESSIONAL PRODUCT HI COLOR", "TALVO TLX PRODUCT HICOLOR"},
    {"TALVO PROFESSIONAL PRODUCT HICOLOR HOLD", "TALVO TLX PRODUCT HICOLOR HOLD"},
    {"TALVO PROFESSIONAL SEPIA1", "TALVO TLX SEPIA1"},
    {"TALVO PROFESSIONAL SEPIA2", "TALVO TLX SEPIA2"},
};
constexpr std::pair<const char*, const char*> kProPhotoAlias = {"PROPHOTO RGB", "TALVO PROPHOTO RGB"};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool FolderExists(const std::string& folder) { return FilePathSpec(folder).Exists(); }

}  // namespace

// The profiles a search gave, owned here until each is taken; the rest are freed.
struct ColorEngine::SearchResults {
    SearchResults() = default;
    SearchResults(const SearchResults&) = delete;
    SearchResults& operator=(const SearchResults&) = delete;
    ~SearchResults() {
        for (uint32_t& handle : handles) {
            if (handle != 0) SpProfileFree(&handle);
        }
    }
    uint32_t Take(int32_t index) { return std::exchange(handles[size_t(index)], 0u); }

    std::array<uint32_t, kSpSearchResultCapacity> handles{};
    int32_t found = 0;
};

void ColorEngine::Setup(int /*unused*/, int withProPhotoAlias) {
    try {
        RunSetupSteps(withProPhotoAlias);
    } catch (const OrxErrp& error) {
        setupStatus_ = error ? error->GetCode() : kOutOfMemory;
    } catch (...) {
        // Only allocation can fail outside the library calls.
        setupStatus_ = kOutOfMemory;
    }
}

void ColorEngine::RunSetupSteps(int withProPhotoAlias) {
    FixedProfileNames::Clear();
    instance_ = 0;
    setupStatus_ = SpInitialize(&instance_, nullptr, nullptr);
    if (setupStatus_ != 0) {
        instance_ = 0;
        return;
    }
    if (!FindProfileDirectories()) {
        directoryCount_ = 1;
        setupStatus_ = SpProfileGetDefaultDB(1, kFolderBufferSize, directories_.data());
    }
    if (setupStatus_ != 0) return;
    database_ = SpDatabaseList{directoryCount_, directories_.data()};
    AddAliases(withProPhotoAlias);
    excludedNames_.push_back(kExcludedName);
    try {
        InitializeLooks();
        Initialize();
        LoadStaticProfiles();
        RemoveDuplicateVersions();
        while (RemoveUnknownNames(lookNames_) > 0) {
        }
        BuildGrayscaleLookNames();
    } catch (const OrxErrp& error) {
        setupStatus_ = error ? error->GetCode() : kOutOfMemory;
    }
}

bool ColorEngine::FindProfileDirectories() {
    directoryCount_ = 1;
    setupStatus_ = SpProfileGetDefaultDB(1, kFolderBufferSize, directories_.data());
    if (setupStatus_ == kTcmsNoDefaultDatabase || !FolderExists(DirectoryName(0))) {
        setupStatus_ = 0;
        directoryCount_ = 0;
    }
    const Platform::ColorSystem& system = Platform::ColorSystem::Current();
    if (!system.ColorModuleAvailable()) return false;
    if (std::optional<std::string> colourFolder = system.ColorDirectory()) {
        AddDirectoryIfNew(*colourFolder, "the system's colour folder");
    }
    AddDirectoryIfNew(system.SystemDirectory() + "/spool/drivers/color", "the spool colour folder");
    return directoryCount_ > 0;
}

// At most two folders are searched; one that differs from the first only in letter case is
// the same folder.
void ColorEngine::AddDirectoryIfNew(const std::string& folder, const char* source) {
    if (folder.size() > kLongestFolder) {
        Platform::OutputDebugString(std::string("ColorEngine: ") + source + " is skipped, its name is longer than " +
                                    std::to_string(kLongestFolder) + " characters: " + folder);
        return;
    }
    if (directoryCount_ >= 2 || !FolderExists(folder)) return;
    if (directoryCount_ == 1 && SameIgnoringCase(DirectoryName(0), folder)) {
        Platform::OutputDebugString(std::string("ColorEngine: ") + source + " " + folder + " is the folder " +
                                    DirectoryName(0) + " already searched");
        return;
    }
    SetDirectoryName(directoryCount_, folder);
    ++directoryCount_;
}

void ColorEngine::AddAliases(int withProPhotoAlias) {
    for (const auto& [newer, older] : kAliases) aliases_.emplace(newer, older);
    if (withProPhotoAlias == 1) aliases_.emplace(kProPhotoAlias.first, kProPhotoAlias.second);
}

void ColorEngine::Search(const std::vector<SpSearchCriterion>& criteria, const char* origin, SearchResults& results) {
    const SpSearchArgument argument{static_cast<int32_t>(criteria.size()), criteria.data(),
                                    static_cast<int32_t>(sizeof(SpSearchCriterion))};
    if (SpProfileSearch(instance_, &database_, &argument, results.handles.data(), kSpSearchResultCapacity,
                        &results.found) != 0) {
        results.found = 0;
        ThrowOrxError(origin, 1731);
    }
    results.found = std::clamp<int32_t>(results.found, 0, kSpSearchResultCapacity);
}

bool ColorEngine::IsLook(const ColorProfile& profile) const {
    const uint32_t handle = profile.GetLibraryProfile();
    uint16_t present = 0;
    if (SpTagExists(handle, kLookTag, &present) != 0 || !present) return false;
    SpTagRecord tag{};
    if (SpTagGetById(handle, kLookTag, &tag) != 0) return false;
    const bool integer =
        tag.type == IccSignature("ui32") || tag.type == IccSignature("ui16") || tag.type == IccSignature("ui08");
    const bool look = integer && tag.value.number == kLookTagValue;
    if (SpTagFree(&tag) != 0) Platform::OutputDebugString("ColorEngine::InitializeLooks: a look tag was not freed");
    return look;
}

void ColorEngine::InitializeLooks() {
    const std::vector<SpSearchCriterion> searches[] = {
        {Criterion(kSpSearchDeviceClass, IccSignature("scnr")), Criterion(kSpSearchManufacturer, IccSignature("TRVA")),
         Criterion(kSpSearchConnectionSpace, IccSignature("Lab ")), Criterion(kSpSearchDataSpace, IccSignature("RGB ")),
         Criterion(kSpSearchPreferredCmm, IccSignature("TCMS"))},
        {Criterion(kSpSearchDeviceClass, IccSignature("link")), Criterion(kSpSearchManufacturer, IccSignature("TRVA")),
         Criterion(kSpSearchConnectionSpace, IccSignature("RGB ")), Criterion(kSpSearchDataSpace, IccSignature("RGB ")),
         Criterion(kSpSearchPreferredCmm, IccSignature("TCMS"))},
    };
    for (const auto& criteria : searches) {
        SearchResults results;
        Search(criteria, "ColorEngine::InitializeLooks", results);
        for (int32_t i = 0; i < results.found; ++i) {
            try {
                // The handle is taken only once the profile's memory is there.
                OrxRef<ColorProfile> profile(new ColorProfile(results.Take(i)));
                if (IsLook(*profile) && RegisterProfile(profile)) lookNames_.push_back(profile->GetName());
            } catch (const OrxErrp&) {
                // A profile that cannot be read is no look.
            }
        }
    }
    while (RemoveUnknownNames(lookNames_) > 0) {
    }
    std::stable_sort(lookNames_.begin(), lookNames_.end(), NameLessNoCase);
    while (RemoveRepeatedNames(lookNames_) > 0) {
    }
}

// The output profiles: RGB ones, and grey ones for grayscale exports.
void ColorEngine::Initialize() {
    for (uint32_t dataSpace : {IccSignature("RGB "), IccSignature("GRAY")}) {
        for (uint32_t deviceClass : {IccSignature("mntr"), IccSignature("prtr"), IccSignature("spac")}) {
            SearchResults results;
            Search({Criterion(kSpSearchDeviceClass, deviceClass), Criterion(kSpSearchDataSpace, dataSpace)},
                   "ColorEngine::Initialize", results);
            for (int32_t i = 0; i < results.found; ++i) {
                try {
                    RegisterProfile(OrxRef<ColorProfile>(new ColorProfile(results.Take(i))));
                } catch (const OrxErrp&) {
                    // Skipped: an output profile that cannot be read is not offered.
                }
            }
        }
    }
}

void ColorEngine::LoadStaticProfiles() {
    for (int i = 0; i < FixedProfileNames::kCount; ++i) {
        FixedProfileNames::SetName(i, LoadStaticProfile(FixedProfileNames::FileName(i)));
    }
    OrxRef<ColorProfile> monitor = GetMonitorProfile();
    FixedProfileNames::SetMonitorProfileName(monitor ? monitor->Name() : FixedProfileNames::Name(FixedProfile::kSrgb));
}

std::string ColorEngine::LoadStaticProfile(const std::string& fileName) {
    std::string name;
    int loaded = 0;
    for (int d = 0; d < directoryCount_ && d < kMaxDirectories; ++d) {
        const std::string folder = DirectoryName(d);
        const std::string path = folder.empty() ? fileName : folder + "/" + fileName;
        SpLoadRecord record{};
        std::memcpy(record.bytes, directories_[size_t(d)].library, sizeof record.bytes);
        uint32_t handle = 0;
        if (SpProfileLoadProfile(instance_, path.c_str(), &record, &handle) != 0) continue;
        ++loaded;
        ProfileHandle owner(handle);
        OrxRef<ColorProfile> profile(new ColorProfile(std::move(owner)));
        name = profile->Name();
        RegisterProfile(profile);
    }
    if (loaded == 0) ThrowOrxError("ColorEngine::LoadStaticProfile", 1730);
    // A profile that carries an excluded name is registered under none; its own name stands.
    OrxRef<ColorProfile> registered = FindProfile(name);
    return registered ? registered->Name() : name;
}

void ColorEngine::RemoveDuplicateVersions() {
    auto e = profiles_.begin();
    while (e != profiles_.end()) {
        const int version = e->second->Version();
        bool newerLater = false;
        for (auto f = std::next(e); f != profiles_.end();) {
            if (!NamesMatch(e->first, f->first)) {
                ++f;
            } else if (version >= f->second->Version()) {
                f = profiles_.erase(f);
            } else {
                newerLater = true;
                break;
            }
        }
        if (newerLater) {
            profiles_.erase(e);
            e = profiles_.begin();
        } else {
            ++e;
        }
    }
}

void ColorEngine::BuildGrayscaleLookNames() {
    grayscaleLookNames_.push_back(FixedProfileNames::Name(FixedProfile::kProductGrayscale));
    grayscaleLookNames_.push_back(FixedProfileNames::Name(FixedProfile::kPortraitGrayscale));
    for (const std::string& look : lookNames_) {
        if (look.find("B&W") != std::string::npos) grayscaleLookNames_.push_back(look);
    }
}

}  // namespace PictavelCore
