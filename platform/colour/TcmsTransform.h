#pragma once
// A transform of the colour layer: a chain of profile steps with explicit directions, and the
// lcms2 transforms built from it per pair of pixel formats (lazily, under the object's lock).
#include <lcms2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/colour/CompiledPipeline.h"
#include "platform/colour/TcmsProfile.h"

namespace Platform::cms {

struct TransformStep {
    std::shared_ptr<TcmsProfile> profile;
    cmsUInt32Number intent = 0;
    int32_t direction = 1;  // 1 device to PCS, 2 PCS to device
    bool forward = false;   // links and abstract profiles run as they are
    uint32_t inSpace = 0;
    uint32_t outSpace = 0;
};

class TcmsTransform : public TcmsObject {
public:
    ~TcmsTransform() override;

    static int32_t MakeStep(const std::shared_ptr<TcmsProfile>& profile, int32_t variant, int32_t direction,
                            std::shared_ptr<TcmsTransform>* out);
    // parts: the caller's transforms in order; failIndex names the part (1-based) that does not connect.
    static int32_t Combine(const std::vector<std::shared_ptr<TcmsTransform>>& parts,
                           std::shared_ptr<TcmsTransform>* out, int32_t* failIndex);

    uint32_t InputSpace() const { return steps_.front().inSpace; }
    // A combined chain that ends at the connection space gives Lab, whichever space its last
    // profile connects through.
    uint32_t OutputSpace() const { return endsOnLab_ ? uint32_t(cmsSigLabData) : steps_.back().outSpace; }
    int32_t Inputs() const;
    int32_t Outputs() const;
    // The plain interleaved lcms2 format of the first input or the last output.
    cmsUInt32Number InputFormat(int32_t bytes) const;
    cmsUInt32Number OutputFormat(int32_t bytes) const;
    // The lcms2 transform for these formats, built on first use; nullptr when refused.
    cmsHTRANSFORM ForFormats(cmsUInt32Number inputFormat, cmsUInt32Number outputFormat);
    // The chain compiled for 8-bit results, built on first use (after which it never changes);
    // nullptr for a chain it does not serve, which lcms2 then evaluates.
    const CompiledPipeline* Compiled();

private:
    TcmsTransform() = default;
    bool PrepareChainLocked();
    cmsHTRANSFORM ForFormatsLocked(cmsUInt32Number inputFormat, cmsUInt32Number outputFormat);
    cmsHPROFILE DirectionLink(const TransformStep& step);

    std::shared_ptr<TcmsInstance> instance_;  // destroyed last
    std::vector<TransformStep> steps_;
    std::mutex mutex_;
    bool endsOnLab_ = false;
    bool chainReady_ = false;
    std::vector<cmsHPROFILE> chain_;
    std::vector<cmsUInt32Number> intents_;
    std::vector<cmsHPROFILE> ownedLinks_;
    std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> built_;
    bool compiledTried_ = false;
    std::unique_ptr<CompiledPipeline> compiled_;
};

bool IsConnectionSpace(uint32_t space);
cmsUInt32Number PlainFormat(uint32_t space, int32_t bytes);

}  // namespace Platform::cms
