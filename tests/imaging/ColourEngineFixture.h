#pragma once
// What the colour-engine tests share: a scripted colour system, small profile folders written
// by the generator, and an engine that is deleted and a layer that is reset after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/testing/FakeColorSystem.h"
#include "platform/colour/testing/TcmsTesting.h"
#include "tests/support/common/ScratchFolder.h"
#include "tools/iccgen/IccGen.h"

namespace imagingtest {

using PictavelCore::ColorEngine;
using PictavelCore::ColorProfile;
using PictavelCore::ColorTransform;
using PictavelCore::FixedProfile;
using PictavelCore::FixedProfileNames;
using PictavelCore::ProfileChainEntry;

inline std::string ColorFolder() {
    const char* dir = std::getenv("TETHRIX_COLOR_DIR");
    return dir ? dir : "";
}

inline std::string ColorFile(const std::string& name) { return ColorFolder() + "/" + name; }

// A look: an RGB input profile to Lab from the generator, marked with 'T011' = 11.
inline iccgen::ProfileSpec LookRecipe(const std::string& file, const std::string& description,
                                      const std::string& version = "1") {
    iccgen::ProfileSpec recipe;
    recipe.fileName = file;
    recipe.construction = iccgen::Construction::kLookInput;
    recipe.version = 4.3;
    recipe.description = description;
    recipe.t011 = 11;
    recipe.t031 = version;
    return recipe;
}

// An RGB matrix profile of a class ('mntr' by default).
inline iccgen::ProfileSpec OutputRecipe(const std::string& file, const std::string& description,
                                        const char (&deviceClass)[5] = "mntr") {
    iccgen::ProfileSpec recipe;
    recipe.fileName = file;
    recipe.description = description;
    recipe.deviceClass = iccgen::Sig(deviceClass);
    recipe.matrix = iccgen::SrgbMatrix();
    return recipe;
}

// Copies the generated colour folder, leaving out the named files.
inline void CopyColorFolder(const std::string& to, const std::vector<std::string>& leaveOut = {}) {
    for (const auto& entry : std::filesystem::directory_iterator(ColorFolder())) {
        const std::string name = entry.path().filename().string();
        bool skip = false;
        for (const std::string& left : leaveOut) skip = skip || left == name;
        if (!skip) std::filesystem::copy_file(entry.path(), to + "/" + name);
    }
}

// Gives the 'desc' tag a type no reader knows, so that the profile opens but has no readable name.
inline void SpoilDescription(std::vector<uint8_t>& bytes) {
    auto word = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    const uint32_t count = word(128);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 132 + size_t(i) * 12;
        if (word(entry) != iccgen::Sig("desc")) continue;
        std::memcpy(&bytes[word(entry + 4)], "zzzz", 4);
        return;
    }
    ADD_FAILURE() << "no description tag";
}

class ColourEngineTest : public ::testing::Test {
protected:
    void TearDown() override {
        ColorEngine::DeleteInstance();
        Platform::cms::testing::ClearFailures();
        Platform::cms::testing::ResetDefaultDatabase();
    }

    // Set-up over one folder as the library's default database, nothing else.
    ColorEngine* EngineOver(const std::string& folder, int withProPhotoAlias = 1) {
        Platform::cms::testing::SetDefaultDatabase(folder);
        system_.SetColorDirectory(std::nullopt);
        return ColorEngine::Get(0, withProPhotoAlias);
    }

    PictavelCore::testing::FakeColorSystem system_;
    ScratchFolder scratch_;
};

}  // namespace imagingtest
