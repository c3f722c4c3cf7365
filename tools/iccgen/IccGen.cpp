#include "tools/iccgen/IccGen.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ByteOrder.h"
#include "tools/iccgen/LookOperators.h"

namespace iccgen {
namespace {

constexpr uint16_t kFixedDate[6] = {2005, 6, 1, 12, 0, 0};
constexpr int kLookGrid = 33;
constexpr const char* kCopyright = "Talvo test profile, no rights reserved";

struct ContextDeleter {
    void operator()(cmsContext ctx) const { cmsDeleteContext(ctx); }
};
struct ProfileDeleter {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
struct TransformDeleter {
    void operator()(void* h) const { cmsDeleteTransform(h); }
};
struct PipelineDeleter {
    void operator()(cmsPipeline* p) const { cmsPipelineFree(p); }
};
struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
struct MluDeleter {
    void operator()(cmsMLU* m) const { cmsMLUfree(m); }
};
using Context = std::unique_ptr<_cmsContext_struct, ContextDeleter>;
using Profile = std::unique_ptr<void, ProfileDeleter>;
using Transform = std::unique_ptr<void, TransformDeleter>;
using Pipeline = std::unique_ptr<cmsPipeline, PipelineDeleter>;
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("iccgen: " + what); }

template <class T>
T Require(T value, const char* what) {
    if (!value) Fail(what);
    return value;
}

Curve GammaCurve(cmsContext ctx, const MatrixSpec& m) {
    if (m.srgbCurve) {
        const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        return Curve(Require(cmsBuildParametricToneCurve(ctx, 4, params), "sRGB curve"));
    }
    return Curve(Require(cmsBuildGamma(ctx, m.gamma), "gamma curve"));
}

Profile MatrixProfile(cmsContext ctx, const MatrixSpec& m) {
    cmsCIExyY white{m.white.x, m.white.y, 1.0};
    cmsCIExyYTRIPLE primaries{{m.red.x, m.red.y, 1.0}, {m.green.x, m.green.y, 1.0}, {m.blue.x, m.blue.y, 1.0}};
    Curve curve = GammaCurve(ctx, m);
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(Require(cmsCreateRGBProfileTHR(ctx, &white, &primaries, curves), "matrix profile"));
}

Pipeline CurvesAround(cmsContext ctx, cmsUInt32Number inputs, cmsUInt32Number outputs, cmsStage* clut) {
    Pipeline pipe(Require(cmsPipelineAlloc(ctx, inputs, outputs), "pipeline"));
    cmsStage* pre = cmsStageAllocToneCurves(ctx, inputs, nullptr);
    cmsStage* post = cmsStageAllocToneCurves(ctx, outputs, nullptr);
    if (!pre || !post || !clut || !cmsPipelineInsertStage(pipe.get(), cmsAT_END, pre) ||
        !cmsPipelineInsertStage(pipe.get(), cmsAT_END, clut) || !cmsPipelineInsertStage(pipe.get(), cmsAT_END, post)) {
        Fail("pipeline stages");
    }
    return pipe;
}

// --- look CLUTs ---------------------------------------------------------------

struct LookCargo {
    LookOperator look;
    cmsHTRANSFORM toLab;     // ERIMM RGB (double) -> Lab (double)
    cmsHTRANSFORM toOutput;  // Lab (double) -> wide-gamut RGB (16-bit), for links
};

cmsInt32Number SampleLook(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<LookCargo*>(cargo);
    double rgb[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
    cmsCIELab lab;
    cmsDoTransform(c->toLab, rgb, &lab, 1);
    ApplyLook(c->look, rgb, &lab);
    if (c->toOutput) {
        cmsDoTransform(c->toOutput, &lab, out, 1);
    } else {
        cmsFloat2LabEncoded(out, &lab);
    }
    return TRUE;
}

Pipeline LookPipeline(cmsContext ctx, LookOperator look, bool link) {
    Profile erimm = MatrixProfile(ctx, ErimmMatrix());
    Profile lab(Require(cmsCreateLab4ProfileTHR(ctx, nullptr), "Lab profile"));
    Transform toLab(Require(cmsCreateTransformTHR(ctx, erimm.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE),
                            "look input transform"));
    Transform toOutput;
    Profile wide;
    if (link) {
        wide = MatrixProfile(ctx, WideGamutMatrix());
        toOutput.reset(
            Require(cmsCreateTransformTHR(ctx, lab.get(), TYPE_Lab_DBL, wide.get(), TYPE_RGB_16,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE),
                    "look output transform"));
    }
    cmsStage* clut = cmsStageAllocCLut16bit(ctx, kLookGrid, 3, 3, nullptr);
    Pipeline pipe = CurvesAround(ctx, 3, 3, clut);
    LookCargo cargo{look, toLab.get(), toOutput.get()};
    if (!cmsStageSampleCLut16bit(clut, SampleLook, &cargo, 0)) Fail("look sampling");
    return pipe;
}

// --- other constructions ------------------------------------------------------

Profile Placeholder(cmsContext ctx, uint32_t deviceClass, uint32_t data, uint32_t pcs) {
    Profile h(Require(cmsCreateProfilePlaceholder(ctx), "placeholder"));
    cmsSetDeviceClass(h.get(), static_cast<cmsProfileClassSignature>(deviceClass));
    cmsSetColorSpace(h.get(), static_cast<cmsColorSpaceSignature>(data));
    cmsSetPCS(h.get(), static_cast<cmsColorSpaceSignature>(pcs));
    if (!cmsWriteTag(h.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ())) Fail("white point");
    return h;
}

Profile ToneProfile(cmsContext ctx, double strength) {
    Profile h = Placeholder(ctx, cmsSigAbstractClass, cmsSigLabData, cmsSigLabData);
    const int n = 1024;
    std::vector<cmsUInt16Number> values(n);
    for (int i = 0; i < n; ++i) {
        double x = double(i) / (n - 1);
        double y = x - strength * std::sin(2.0 * M_PI * x) / (2.0 * M_PI);
        values[size_t(i)] = static_cast<cmsUInt16Number>(std::lround(std::clamp(y, 0.0, 1.0) * 65535.0));
    }
    Curve l(Require(cmsBuildTabulatedToneCurve16(ctx, n, values.data()), "tone curve"));
    Curve identity(Require(cmsBuildGamma(ctx, 1.0), "identity curve"));
    cmsToneCurve* curves[3] = {l.get(), identity.get(), identity.get()};
    Pipeline pipe(Require(cmsPipelineAlloc(ctx, 3, 3), "pipeline"));
    cmsStage* stage = cmsStageAllocToneCurves(ctx, 3, curves);
    if (!stage || !cmsPipelineInsertStage(pipe.get(), cmsAT_END, stage)) Fail("tone stage");
    if (!cmsWriteTag(h.get(), cmsSigAToB0Tag, pipe.get())) Fail("tone A2B0");
    return h;
}

Profile LabSpaceProfile(cmsContext ctx) {
    Profile h(Require(cmsCreateLab2ProfileTHR(ctx, nullptr), "Lab space"));
    cmsSetDeviceClass(h.get(), cmsSigColorSpaceClass);
    auto* forward = static_cast<cmsPipeline*>(cmsReadTag(h.get(), cmsSigAToB0Tag));
    if (!forward || !cmsWriteTag(h.get(), cmsSigBToA0Tag, forward)) Fail("Lab space B2A0");
    return h;
}

// A plain CMYK printer: RGB of sRGB to CMY with full grey replacement, and back.
struct CmykCargo {
    cmsHTRANSFORM labToRgb;
    cmsHTRANSFORM rgbToLab;
};

cmsInt32Number SampleLabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<CmykCargo*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(c->labToRgb, &lab, rgb, 1);
    double cmy[3], k = 1.0;
    for (int i = 0; i < 3; ++i) {
        cmy[i] = 1.0 - std::clamp(rgb[i], 0.0, 1.0);
        k = std::min(k, cmy[i]);
    }
    for (int i = 0; i < 3; ++i) {
        double v = k >= 1.0 ? 0.0 : (cmy[i] - k) / (1.0 - k);
        out[i] = static_cast<cmsUInt16Number>(std::lround(v * 65535.0));
    }
    out[3] = static_cast<cmsUInt16Number>(std::lround(k * 65535.0));
    return TRUE;
}

cmsInt32Number SampleCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<CmykCargo*>(cargo);
    double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(c->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

// The gamut tag: 0 for a Lab colour the printer reaches (within sRGB), 65535 for one it does not.
cmsInt32Number SampleOutsideCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<CmykCargo*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(c->labToRgb, &lab, rgb, 1);
    constexpr double kSlack = 1e-3;
    const bool inside = std::all_of(rgb, rgb + 3, [](double v) { return v >= -kSlack && v <= 1.0 + kSlack; });
    out[0] = inside ? 0 : 65535;
    return TRUE;
}

Profile CmykProfile(cmsContext ctx) {
    Profile h = Placeholder(ctx, cmsSigOutputClass, cmsSigCmykData, cmsSigLabData);
    Profile srgb = MatrixProfile(ctx, SrgbMatrix());
    Profile lab(Require(cmsCreateLab4ProfileTHR(ctx, nullptr), "Lab profile"));
    Transform labToRgb(
        Require(cmsCreateTransformTHR(ctx, lab.get(), TYPE_Lab_DBL, srgb.get(), TYPE_RGB_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE),
                "CMYK transform"));
    Transform rgbToLab(
        Require(cmsCreateTransformTHR(ctx, srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE),
                "CMYK transform"));
    CmykCargo cargo{labToRgb.get(), rgbToLab.get()};
    cmsStage* toCmyk = cmsStageAllocCLut16bit(ctx, 17, 3, 4, nullptr);
    Pipeline b2a = CurvesAround(ctx, 3, 4, toCmyk);
    if (!cmsStageSampleCLut16bit(toCmyk, SampleLabToCmyk, &cargo, 0)) Fail("CMYK B2A0");
    cmsStage* toLab = cmsStageAllocCLut16bit(ctx, 9, 4, 3, nullptr);
    Pipeline a2b = CurvesAround(ctx, 4, 3, toLab);
    if (!cmsStageSampleCLut16bit(toLab, SampleCmykToLab, &cargo, 0)) Fail("CMYK A2B0");
    if (!cmsWriteTag(h.get(), cmsSigBToA0Tag, b2a.get()) || !cmsWriteTag(h.get(), cmsSigAToB0Tag, a2b.get())) {
        Fail("CMYK tags");
    }
    // An output profile carries a table for every intent and a gamut tag; ours serve every
    // intent alike.
    const cmsTagSignature sameTables[] = {cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (cmsTagSignature tag : sameTables) {
        const bool toDevice = tag == cmsSigBToA1Tag || tag == cmsSigBToA2Tag;
        if (!cmsWriteTag(h.get(), tag, toDevice ? b2a.get() : a2b.get())) Fail("CMYK intent tags");
    }
    cmsStage* outside = cmsStageAllocCLut16bit(ctx, 17, 3, 1, nullptr);
    Pipeline gamut = CurvesAround(ctx, 3, 1, outside);
    if (!cmsStageSampleCLut16bit(outside, SampleOutsideCmyk, &cargo, 0)) Fail("CMYK gamut");
    if (!cmsWriteTag(h.get(), cmsSigGamutTag, gamut.get())) Fail("CMYK gamut tag");
    return h;
}

// --- colour-space tables of a matrix/shaper space ---------------------------------

// A 3 x 3 matrix, rows X, Y, Z and columns red, green, blue (or the inverse).
struct Matrix3 {
    double m[3][3];
};

Matrix3 Inverse(const Matrix3& a) {
    const auto& m = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12) Fail("singular colorant matrix");
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r.m[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    }
    return r;
}

// Appends a stage the pipeline then owns; the stage is freed when it cannot be appended.
cmsStage* Append(cmsPipeline* pipe, cmsStage* stage, const char* what) {
    if (!stage) Fail(what);
    if (!cmsPipelineInsertStage(pipe, cmsAT_END, stage)) {
        cmsStageFree(stage);
        Fail(what);
    }
    return stage;
}

// XYZ in a 16-bit PCS table is 1.15 fixed point: 0x8000 stands for 1.0.
constexpr double kXyzOne = 32768.0;

cmsInt32Number SampleLinearToXyz(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* toXyz = static_cast<const Matrix3*>(cargo);
    for (int k = 0; k < 3; ++k) {
        double v = 0;
        for (int j = 0; j < 3; ++j) v += toXyz->m[k][j] * (in[j] / 65535.0);
        out[k] = static_cast<cmsUInt16Number>(std::lround(std::clamp(v * kXyzOne, 0.0, 65535.0)));
    }
    return TRUE;
}

cmsInt32Number SampleIdentity(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    std::copy(in, in + 3, out);
    return TRUE;
}

// The profile as a reader sees it: saved and opened again.
Profile Reopened(cmsContext ctx, cmsHPROFILE h) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &size)) Fail("size of a space profile");
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(h, bytes.data(), &size)) Fail("saving a space profile");
    return Profile(Require(cmsOpenProfileFromMemTHR(ctx, bytes.data(), size), "space profile"));
}

// A colour-space profile converts through A2B0 and B2A0. For a matrix/shaper space both
// make the shaper's conversion: A2B0 is the shaper curves, then the matrix on a 2-point grid
// (which interpolates a linear map exactly); B2A0 is the inverse matrix on the XYZ encoding,
// an identity grid and the inverse curves.
void AddSpaceTables(cmsContext ctx, cmsHPROFILE h) {
    // Colorants and curve as the file holds them (a version 2 curve keeps its gamma in 8.8
    // fixed point), so that the tables convert as a reader's matrix does.
    const Profile saved = Reopened(ctx, h);
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    Matrix3 toXyz;
    for (int j = 0; j < 3; ++j) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(Require(cmsReadTag(saved.get(), colorants[j]), "colorant"));
        toXyz.m[0][j] = xyz->X;
        toXyz.m[1][j] = xyz->Y;
        toXyz.m[2][j] = xyz->Z;
    }
    auto* shaper = static_cast<cmsToneCurve*>(Require(cmsReadTag(saved.get(), cmsSigRedTRCTag), "shaper curve"));
    cmsToneCurve* shapers[3] = {shaper, shaper, shaper};
    Curve inverse(Require(cmsReverseToneCurve(shaper), "inverse shaper"));
    cmsToneCurve* inverses[3] = {inverse.get(), inverse.get(), inverse.get()};

    Pipeline a2b(Require(cmsPipelineAlloc(ctx, 3, 3), "A2B0 pipeline"));
    Append(a2b.get(), cmsStageAllocToneCurves(ctx, 3, shapers), "space A2B0");
    cmsStage* toPcs = Append(a2b.get(), cmsStageAllocCLut16bit(ctx, 2, 3, 3, nullptr), "space A2B0");
    Append(a2b.get(), cmsStageAllocToneCurves(ctx, 3, nullptr), "space A2B0");
    if (!cmsStageSampleCLut16bit(toPcs, SampleLinearToXyz, &toXyz, 0) || !cmsWriteTag(h, cmsSigAToB0Tag, a2b.get())) {
        Fail("space A2B0");
    }

    const Matrix3 fromXyz = Inverse(toXyz);
    cmsFloat64Number scaled[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) scaled[3 * i + j] = fromXyz.m[i][j] * (65535.0 / kXyzOne);
    }
    Pipeline b2a(Require(cmsPipelineAlloc(ctx, 3, 3), "B2A0 pipeline"));
    // A version 2 table (lut16) starts with its matrix; a version 4 one (lutBtoA) has curves
    // before and after it.
    if (cmsGetEncodedICCversion(h) >= 0x4000000) {
        Append(b2a.get(), cmsStageAllocToneCurves(ctx, 3, nullptr), "space B2A0");
    }
    Append(b2a.get(), cmsStageAllocMatrix(ctx, 3, 3, scaled, nullptr), "space B2A0");
    Append(b2a.get(), cmsStageAllocToneCurves(ctx, 3, nullptr), "space B2A0");
    cmsStage* grid = Append(b2a.get(), cmsStageAllocCLut16bit(ctx, 2, 3, 3, nullptr), "space B2A0");
    Append(b2a.get(), cmsStageAllocToneCurves(ctx, 3, inverses), "space B2A0");
    if (!cmsStageSampleCLut16bit(grid, SampleIdentity, nullptr, 0) || !cmsWriteTag(h, cmsSigBToA0Tag, b2a.get())) {
        Fail("space B2A0");
    }
}

// --- the device link's profile sequence ----------------------------------------------

// A device link names the profiles it was made from: camera RGB in the look's input space,
// the wide-gamut RGB it writes.
void AddLinkSequence(cmsContext ctx, cmsHPROFILE h) {
    std::unique_ptr<cmsSEQ, void (*)(cmsSEQ*)> sequence(
        Require(cmsAllocProfileSequenceDescription(ctx, 2), "profile sequence"), cmsFreeProfileSequenceDescription);
    const char* const descriptions[2] = {"Talvo ERIMM PCS3", "Talvo ProPhoto RGB"};
    for (cmsUInt32Number i = 0; i < 2; ++i) {
        cmsPSEQDESC& entry = sequence->seq[i];
        entry.deviceMfg = Sig("TRVA");
        entry.deviceModel = 0;
        entry.attributes = 0;
        entry.technology = static_cast<cmsTechnologySignature>(0);
        entry.Manufacturer = Require(cmsMLUalloc(ctx, 1), "sequence text");
        entry.Model = Require(cmsMLUalloc(ctx, 1), "sequence text");
        entry.Description = Require(cmsMLUalloc(ctx, 1), "sequence text");
        if (!cmsMLUsetASCII(entry.Manufacturer, "en", "US", "Talvo") || !cmsMLUsetASCII(entry.Model, "en", "US", "") ||
            !cmsMLUsetASCII(entry.Description, "en", "US", descriptions[i])) {
            Fail("sequence text");
        }
    }
    if (!cmsWriteTag(h, cmsSigProfileSequenceDescTag, sequence.get())) Fail("profile sequence tag");
}

Profile Construct(cmsContext ctx, const ProfileSpec& recipe) {
    switch (recipe.construction) {
        case Construction::kMatrix:
            return MatrixProfile(ctx, recipe.matrix);
        case Construction::kLabSpace:
            return LabSpaceProfile(ctx);
        case Construction::kTone:
            return ToneProfile(ctx, recipe.toneStrength);
        case Construction::kLookInput: {
            Profile h = Placeholder(ctx, cmsSigInputClass, cmsSigRgbData, cmsSigLabData);
            Pipeline pipe = LookPipeline(ctx, recipe.look, false);
            if (!cmsWriteTag(h.get(), cmsSigAToB0Tag, pipe.get())) Fail("look A2B0");
            return h;
        }
        case Construction::kLookLink: {
            Profile h = Placeholder(ctx, cmsSigLinkClass, cmsSigRgbData, cmsSigRgbData);
            Pipeline pipe = LookPipeline(ctx, recipe.look, true);
            if (!cmsWriteTag(h.get(), cmsSigAToB0Tag, pipe.get())) Fail("link A2B0");
            AddLinkSequence(ctx, h.get());
            return h;
        }
        case Construction::kGray: {
            Curve curve(Require(cmsBuildGamma(ctx, recipe.matrix.gamma), "gray curve"));
            return Profile(Require(cmsCreateGrayProfileTHR(ctx, cmsD50_xyY(), curve.get()), "gray profile"));
        }
        case Construction::kCmykOutput:
            return CmykProfile(ctx);
        case Construction::kLabV4: {
            Profile h(Require(cmsCreateLab4ProfileTHR(ctx, nullptr), "Lab v4"));
            cmsSetDeviceClass(h.get(), cmsSigColorSpaceClass);
            auto* identity = static_cast<cmsPipeline*>(cmsReadTag(h.get(), cmsSigAToB0Tag));
            if (!identity || !cmsWriteTag(h.get(), cmsSigBToA0Tag, identity)) Fail("Lab v4 B2A0");
            return h;
        }
    }
    Fail("unknown construction");
}

void WriteText(cmsHPROFILE h, cmsTagSignature tag, const std::string& text, const char* what) {
    std::unique_ptr<cmsMLU, MluDeleter> mlu(Require(cmsMLUalloc(cmsGetProfileContextID(h), 1), "text"));
    if (!cmsMLUsetASCII(mlu.get(), "en", "US", text.c_str()) || !cmsWriteTag(h, tag, mlu.get())) Fail(what);
}

void WriteDescription(cmsHPROFILE h, const ProfileSpec& recipe) {
    // Every built-in constructor writes its own texts; ours replace them, or none remain.
    cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
    cmsWriteTag(h, cmsSigCopyrightTag, nullptr);
    WriteText(h, cmsSigCopyrightTag, kCopyright, "copyright");  // every class requires it
    if (recipe.description) WriteText(h, cmsSigProfileDescriptionTag, *recipe.description, "description");
}

void WritePrivateTags(cmsHPROFILE h, const ProfileSpec& recipe) {
    if (recipe.t011) {
        uint8_t raw[12] = {'u', 'i', '3', '2', 0, 0, 0, 0};
        Platform::StoreBig32(raw + 8, *recipe.t011);
        if (!cmsWriteRawTag(h, static_cast<cmsTagSignature>(Sig("T011")), raw, sizeof raw)) Fail("T011");
    }
    if (recipe.t031) {
        std::vector<uint8_t> raw = {'t', 'e', 'x', 't', 0, 0, 0, 0};
        raw.insert(raw.end(), recipe.t031->begin(), recipe.t031->end());
        raw.push_back(0);
        if (!cmsWriteRawTag(h, static_cast<cmsTagSignature>(Sig("T031")), raw.data(),
                            static_cast<cmsUInt32Number>(raw.size()))) {
            Fail("T031");
        }
    }
}

// lcms2 stamps its own CMM and the current time: ours are fixed, and the ID is left zero.
void PatchHeader(std::vector<uint8_t>& bytes, const ProfileSpec& recipe) {
    Platform::StoreBig32(bytes.data() + 4, recipe.cmm);
    for (int i = 0; i < 6; ++i) Platform::StoreBig16(bytes.data() + 24 + 2 * i, kFixedDate[i]);
    std::memset(bytes.data() + 84, 0, 16);
}

}  // namespace

MatrixSpec SrgbMatrix() {
    MatrixSpec m;
    m.srgbCurve = true;
    return m;
}

MatrixSpec WideGamutMatrix() {
    MatrixSpec m;
    m.red = {0.7300, 0.2680};
    m.green = {0.1600, 0.8300};
    m.blue = {0.0400, 0.0040};
    m.white = {0.3457, 0.3585};
    m.gamma = 1.8;
    return m;
}

MatrixSpec ErimmMatrix() {
    MatrixSpec m = WideGamutMatrix();
    m.gamma = 1.0;
    return m;
}

MatrixSpec TlxRgbMatrix() {
    MatrixSpec m;
    m.red = {0.6700, 0.3150};
    m.green = {0.2400, 0.6800};
    m.blue = {0.1350, 0.0550};
    m.gamma = 2.2;
    return m;
}

std::vector<uint8_t> BuildProfile(const ProfileSpec& recipe) {
    Context ctx(Require(cmsCreateContext(nullptr, nullptr), "context"));
    Profile h = Construct(ctx.get(), recipe);
    if (recipe.deviceClass) cmsSetDeviceClass(h.get(), static_cast<cmsProfileClassSignature>(recipe.deviceClass));
    cmsSetProfileVersion(h.get(), recipe.version);
    if (recipe.construction == Construction::kMatrix && cmsGetDeviceClass(h.get()) == cmsSigColorSpaceClass) {
        AddSpaceTables(ctx.get(), h.get());
    }
    cmsSetHeaderManufacturer(h.get(), recipe.manufacturer);
    cmsSetHeaderRenderingIntent(h.get(), recipe.headerIntent);
    WriteDescription(h.get(), recipe);
    WritePrivateTags(h.get(), recipe);
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(h.get(), nullptr, &size) || size < 128) Fail("size of " + recipe.fileName);
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(h.get(), bytes.data(), &size)) Fail("saving " + recipe.fileName);
    bytes.resize(size);
    PatchHeader(bytes, recipe);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) Fail("writing " + path);
}

void WriteProfile(const std::string& folder, const ProfileSpec& recipe) {
    WriteBytes(folder + "/" + recipe.fileName, BuildProfile(recipe));
}

}  // namespace iccgen
