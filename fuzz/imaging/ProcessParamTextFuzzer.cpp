// Processing parameters read from their stored text: any bytes either throw 1402 or read into
// the set; a set read cleanly writes a text that reads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/ImageProcessParam.h"

using PictavelCore::ImageProcessParam;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Everything but the floats, whose text keeps six significant digits only.
bool SameExceptFloats(const ImageProcessParam& a, const ImageProcessParam& b) {
    return a.sharpenMode == b.sharpenMode && a.sharpenA == b.sharpenA && a.sharpenB == b.sharpenB &&
           a.sharpenC == b.sharpenC && a.settingValue == b.settingValue && a.percentA == b.percentA &&
           a.percentB == b.percentB && a.percentC == b.percentC && a.lightingUsed == b.lightingUsed &&
           a.lightingChoice == b.lightingChoice && a.lookName == b.lookName && a.colorMode == b.colorMode &&
           a.balanceMode == b.balanceMode && a.whitePoint == b.whitePoint && a.autoBalance == b.autoBalance &&
           a.clickBalance == b.clickBalance && a.customBalance == b.customBalance &&
           a.LightingTripleAt(a.lightingChoice) == b.LightingTripleAt(b.lightingChoice) && a.crop == b.crop &&
           a.profileText == b.profileText && a.outputProfileChoice == b.outputProfileChoice &&
           a.outputProfileName == b.outputProfileName && a.levelsOn == b.levelsOn && a.lastValue == b.lastValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ImageProcessParam param;
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), size));
    try {
        in >> param;
    } catch (const OrxErrp& error) {
        Require(error->GetCode() == 1402);
        return 0;
    }
    param.IsSameRendering(ImageProcessParam());
    (void)(param == ImageProcessParam());
    if (in.fail()) return 0;
    // A look name with a line feed cannot be one line of the text; nothing read stores one.
    std::ostringstream out;
    out << param;
    ImageProcessParam back;
    std::istringstream again(out.str());
    again >> back;
    Require(!again.fail());
    Require(SameExceptFloats(param, back));
    return 0;
}
