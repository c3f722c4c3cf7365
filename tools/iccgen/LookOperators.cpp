#include "tools/iccgen/LookOperators.h"

#include <algorithm>
#include <cmath>

namespace iccgen {
namespace {

struct LookParams {
    double contrast = 1.0;
    double chroma = 1.0;
    double hueShift = 0.0;  // degrees, chromatic colours only
    double lift = 0.0;
    bool monochrome = false;
    double weights[3] = {0, 0, 0};  // all zero: keep the colour's own lightness
    bool sepia = false;
    double sepiaHue = 0.0;
    double sepiaChroma = 0.0;
};

LookParams ParamsOf(LookOperator look) {
    LookParams p;
    switch (look) {
        case LookOperator::kNeutral:
            break;
        case LookOperator::kProduct:
            p.contrast = 1.1;
            p.chroma = 1.1;
            break;
        case LookOperator::kPortrait:
            p.chroma = 0.9;
            p.hueShift = 4.0;
            break;
        case LookOperator::kProductReduced:
            p.contrast = 1.1;
            p.chroma = 0.8;
            break;
        case LookOperator::kPortraitReduced:
            p.chroma = 0.72;
            p.hueShift = 4.0;
            break;
        case LookOperator::kWedding:
            p.lift = 3.0;
            p.chroma = 0.95;
            break;
        case LookOperator::kEvent:
            p.contrast = 1.05;
            p.chroma = 1.05;
            break;
        case LookOperator::kProductGrayscale:
            p.monochrome = true;
            p.contrast = 1.1;
            break;
        case LookOperator::kPortraitGrayscale:
            p.monochrome = true;
            p.weights[0] = 0.35;
            p.weights[1] = 0.50;
            p.weights[2] = 0.15;
            break;
        case LookOperator::kBWNormal:
            p.monochrome = true;
            p.weights[0] = 0.30;
            p.weights[1] = 0.59;
            p.weights[2] = 0.11;
            break;
        case LookOperator::kBWOrvel25:
            p.monochrome = true;
            p.weights[0] = 0.60;
            p.weights[1] = 0.30;
            p.weights[2] = 0.10;
            break;
        case LookOperator::kBWOrvel8:
            p.monochrome = true;
            p.weights[0] = 0.40;
            p.weights[1] = 0.45;
            p.weights[2] = 0.15;
            break;
        case LookOperator::kPortraitHiColor:
            p.chroma = 1.2;
            p.hueShift = 3.0;
            break;
        case LookOperator::kPortraitHiColorHold:
            p.chroma = 1.15;
            p.hueShift = 2.0;
            break;
        case LookOperator::kProductHiColor:
            p.contrast = 1.1;
            p.chroma = 1.25;
            break;
        case LookOperator::kProductHiColorHold:
            p.contrast = 1.1;
            p.chroma = 1.18;
            break;
        case LookOperator::kSepia1:
            p.sepia = true;
            p.sepiaHue = 70.0;
            p.sepiaChroma = 18.0;
            break;
        case LookOperator::kSepia2:
            p.sepia = true;
            p.sepiaHue = 62.0;
            p.sepiaChroma = 26.0;
            break;
        case LookOperator::kHighContrast:
            p.contrast = 1.3;
            p.chroma = 1.05;
            break;
    }
    return p;
}

double LightnessOfY(double y) {
    y = std::clamp(y, 0.0, 1.0);
    double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

}  // namespace

void ApplyLook(LookOperator look, const double linearRgb[3], cmsCIELab* lab) {
    const LookParams p = ParamsOf(look);
    cmsCIELCh lch;
    cmsLab2LCh(&lch, lab);
    if (p.monochrome || p.sepia) {
        double w = p.weights[0] + p.weights[1] + p.weights[2];
        if (w > 0) {
            double y = (p.weights[0] * linearRgb[0] + p.weights[1] * linearRgb[1] + p.weights[2] * linearRgb[2]) / w;
            lch.L = LightnessOfY(y);
        }
        lch.C = 0.0;
    }
    lch.L = std::clamp(50.0 + (lch.L - 50.0) * p.contrast + p.lift, 0.0, 100.0);
    if (p.sepia) {
        double t = lch.L / 100.0;
        lch.C = p.sepiaChroma * 4.0 * t * (1.0 - t);
        lch.h = p.sepiaHue;
    } else if (!p.monochrome) {
        lch.C *= p.chroma;
        lch.h = std::fmod(lch.h + p.hueShift + 360.0, 360.0);
    }
    cmsLCh2Lab(lab, &lch);
    if (p.monochrome) {
        lab->a = 0.0;
        lab->b = 0.0;
    }
}

}  // namespace iccgen
