#pragma once
// Fixtures shared by the colour tests: scratch folders, the generated colour folder, and
// small profiles written by the generator.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/colour/TcmsFlags.h"
#include "tools/iccgen/IccGen.h"

namespace colourtest {

inline std::string ColorFolder() {
    const char* dir = std::getenv("TETHRIX_COLOR_DIR");
    return dir ? dir : "";
}

inline std::string ColorFile(const std::string& name) { return ColorFolder() + "/" + name; }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tethrix-colour-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const iccgen::ProfileSpec& recipe) const {
        iccgen::WriteProfile(path_, recipe);
        return File(recipe.fileName);
    }

private:
    std::string path_;
};

inline iccgen::ProfileSpec MatrixSpec(const std::string& file, const std::string& description,
                                      iccgen::MatrixSpec matrix = iccgen::SrgbMatrix(),
                                      uint32_t deviceClass = iccgen::Sig("mntr")) {
    iccgen::ProfileSpec recipe;
    recipe.fileName = file;
    recipe.description = description;
    recipe.matrix = matrix;
    recipe.deviceClass = deviceClass;
    return recipe;
}

inline iccgen::ProfileSpec KindSpec(const std::string& file, iccgen::Construction kind, double version = 4.3) {
    iccgen::ProfileSpec recipe;
    recipe.fileName = file;
    recipe.description = file;
    recipe.construction = kind;
    recipe.version = version;
    return recipe;
}

inline uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

// A plain lcms2 transform through the profile files, built with the layer's flags, to compare against.
class OracleTransform {
public:
    OracleTransform(const std::vector<std::string>& files, cmsUInt32Number in, cmsUInt32Number out,
                    cmsUInt32Number intent = 0) {
        for (const std::string& f : files) profiles_.push_back(cmsOpenProfileFromFile(f.c_str(), "r"));
        transform_ = cmsCreateMultiprofileTransform(profiles_.data(), cmsUInt32Number(profiles_.size()), in, out,
                                                    intent, Platform::cms::LcmsTransformFlags(in));
    }
    ~OracleTransform() {
        if (transform_) cmsDeleteTransform(transform_);
        for (cmsHPROFILE p : profiles_) {
            if (p) cmsCloseProfile(p);
        }
    }
    OracleTransform(const OracleTransform&) = delete;
    OracleTransform& operator=(const OracleTransform&) = delete;
    bool Valid() const { return transform_ != nullptr; }
    void Run(const void* in, void* out, cmsUInt32Number pixels) const { cmsDoTransform(transform_, in, out, pixels); }

private:
    std::vector<cmsHPROFILE> profiles_;
    cmsHTRANSFORM transform_ = nullptr;
};

}  // namespace colourtest
