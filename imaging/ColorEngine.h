#pragma once
// The process-wide colour engine: one instance of the colour-management library, the profile
// folders, every look, lighting, tone-curve and output profile by its own name, the old and
// new spellings of the looks, and the cache of the transform chains images render through.
// Created on first use; set-up never throws and keeps its outcome as the set-up status.
// The engine has no lock: set-up and GetTransform run on one thread.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "foundation/OrxRef.h"
#include "imaging/ColorPixelLayout.h"
#include "imaging/ColorProfile.h"
#include "imaging/ColorSpaceDesc.h"
#include "imaging/ColorTransform.h"
#include "imaging/ProfileChainEntry.h"
#include "imaging/TransformCacheEntry.h"

namespace PictavelCore {

class ColorEngine {
public:
    static constexpr int kMaxDirectories = 5;
    static constexpr const char* kExcludedName = "Talvo Professional Grayscale";

    // The engine, made and set up on the first call (and on the first call after it was
    // deleted). The first argument is unused; 1 as the second adds the "PROPHOTO RGB" alias.
    // Never throws; null only when the engine itself cannot be allocated.
    static ColorEngine* Get(int unused, int withProPhotoAlias);
    // The engine when one exists; never makes one.
    static ColorEngine* Peek();
    // Deletes the engine when one exists.
    static void DeleteInstance();

    ColorEngine(const ColorEngine&) = delete;
    ColorEngine& operator=(const ColorEngine&) = delete;
    // Empties the cache and the profile table and ends the library instance; profiles and
    // transforms held elsewhere stay usable until their last reference goes.
    virtual ~ColorEngine();

    // -1 before set-up, then 0 or the code that stopped it.
    int GetSetupError() const { return setupStatus_; }

    // The profile registered under exactly this name, else null.
    OrxRef<ColorProfile> GetProfile(const std::string& name) const;
    // GetProfile, else the first registered profile (in name order) that NamesMatch.
    OrxRef<ColorProfile> FindProfile(const std::string& name) const;
    // Equal, equal ignoring case, or an alias pair in either direction. Not transitive.
    bool NamesMatch(const std::string& a, const std::string& b) const;
    // Registers a ColorProfile under its name unless its name is excluded or a matching name
    // with an equal or higher version is registered. True when it went in.
    bool RegisterProfile(const OrxRef<ColorSpaceDesc>& profile);

    std::vector<std::string> GetLookNames() const { return lookNames_; }
    std::vector<std::string> GetGrayscaleLookNames() const { return grayscaleLookNames_; }

    // The screen's profile, registered; null when the screen has none or it does not load.
    virtual OrxRef<ColorProfile> GetMonitorProfile();
    // As GetMonitorProfile with an empty file name: always null.
    virtual OrxRef<ColorProfile> LoadUnnamedProfile();

    // The combined transform of the request, from the cache when the same request and tag
    // were asked before. 1728 when a step has no profile, the library refuses one, or the
    // chain cannot be combined; nothing is cached then. The error's text names the profile
    // and says what is wrong with it (a profile of a class that cannot take its part: "is an
    // input profile, not an output profile").
    OrxRef<ColorTransform> GetTransform(const std::vector<ProfileChainEntry>& request, int tag);
    // 0 keeps every transform; otherwise the oldest goes when the cache is full. An engine
    // starts at 0; the program sets kProgramCacheLimit as soon as it creates the engine, since
    // every image that brings a look of its own adds an entry that holds a profile and a
    // transform of its own.
    static constexpr uint32_t kProgramCacheLimit = 64;
    void SetCacheLimit(uint32_t limit) { cacheLimit_ = limit; }
    uint32_t GetCacheLimit() const { return cacheLimit_; }
    size_t GetCacheCount() const { return cacheCount_; }

    // Empty when a profile of that ICC device class can be the output of a transform; else
    // the words the transform's refusal would carry ("the profile "NAME" is an input profile,
    // not an output profile").
    static std::string NotAnOutputProfile(const std::string& name, int deviceClass);

    // Evaluation uses no engine state. 1727 when the library refuses.
    static void EvaluateColors(const OrxRef<ColorTransform>& transform, const ColorPixelLayout& source,
                               const ColorPixelLayout& destination);
    // Three channels to one: the red sample, or 0.299 R + 0.587 G + 0.114 B truncated.
    static void RGBColorToGrayscale(const ColorPixelLayout& source, const ColorPixelLayout& destination,
                                    bool firstChannelOnly);

    // The name under which the file's profile is registered; 1730 when no folder yields it.
    std::string LoadStaticProfile(const std::string& fileName);

    // Look-list clean-up. Each removes what it finds but passes over the name after every
    // removal, so callers repeat until nothing is removed. Answer the number removed.
    int RemoveUnknownNames(std::vector<std::string>& names) const;
    static int RemoveRepeatedNames(std::vector<std::string>& names);
    // Ordering of the look list: upper-cased copies in ordinary string order.
    static bool NameLessNoCase(const std::string& a, const std::string& b);

    // What set-up left behind.
    uint32_t GetLibraryInstance() const { return instance_; }
    std::vector<std::string> GetDirectories() const;
    const std::map<std::string, std::string>& GetAliases() const { return aliases_; }
    const std::vector<std::string>& GetExcludedNames() const { return excludedNames_; }
    std::vector<std::string> GetProfileNames() const;

protected:
    ColorEngine();

private:
    void Setup(int unused, int withProPhotoAlias);
    void RunSetupSteps(int withProPhotoAlias);
    bool FindProfileDirectories();
    void AddDirectoryIfNew(const std::string& folder, const char* source);
    void AddAliases(int withProPhotoAlias);
    void InitializeLooks();
    void Initialize();
    void LoadStaticProfiles();
    void RemoveDuplicateVersions();
    void BuildGrayscaleLookNames();
    struct SearchResults;
    void Search(const std::vector<SpSearchCriterion>& criteria, const char* origin, SearchResults& results);
    bool IsLook(const ColorProfile& profile) const;
    OrxRef<ColorProfile> LoadProfileFile(const std::string& path);
    OrxRef<ColorTransform> FindCached(const std::vector<ProfileChainEntry>& request, int tag) const;
    OrxRef<ColorTransform> Combine(const std::vector<ProfileChainEntry>& request);
    std::string DirectoryName(int index) const;
    void SetDirectoryName(int index, const std::string& folder);

    std::map<std::string, OrxRef<ColorProfile>> profiles_;
    std::map<std::string, std::string> aliases_;
    std::list<TransformCacheEntry> cache_;
    size_t cacheCount_ = 0;
    std::vector<std::string> lookNames_;
    std::vector<std::string> grayscaleLookNames_;
    std::vector<std::string> excludedNames_;
    uint32_t cacheLimit_ = 0;
    uint32_t instance_ = 0;
    std::array<std::array<char, 255>, kMaxDirectories> directoryNames_{};
    std::array<SpDirectoryRecord, kMaxDirectories> directories_{};
    int directoryCount_ = 0;
    int setupStatus_ = -1;
    SpDatabaseList database_{};
};

}  // namespace PictavelCore
