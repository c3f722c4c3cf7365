#pragma once
// The output type codes of the image calls: the pixel format a render writes (its bytes per sample
// and channels in OutputFormatTable, its sample order in SdkOutputWriter). The codes travel as the
// 32-bit numbers of the C interface (the descriptor's first field, pipeline parameter 4), so they
// are a plain enumeration in a namespace of their own, beside the groups of codes the layer tests.
#include <cstdint>

namespace TethrixSdk {
namespace output_type {

enum Code : int32_t {
    kMosaic = 0,  // one sample of the second plane, unprocessed: 8 or 16 bits by pipeline
    kNone = 1,    // no output format
    kGray8 = 2,
    kGray16 = 3,
    kRgb8 = 4,
    kXrgb8 = 5,
    kRgb16 = 6,
    kXrgb16 = 7,
    kBgr8 = 8,
    kBgrx8 = 9,
    kBgr16 = 10,
    kBgrx16 = 11,
    kCameraRgb8 = 12,  // 12 to 14: the camera's own RGB space (cRGB)
    kCameraRgb16 = 13,
    kCameraRgb12 = 14,   // 16-bit words that hold 0 to 4095
    kCameraGray8 = 15,   // what a monochrome image gives for 12
    kCameraGray16 = 16,  // and for 14
    kQuad8 = 17,         // 17 and 18: four planes, for a colour profile of four channels
    kQuad16 = 18,
    kLab8 = 19,  // 19 and 20: lightness and two colour differences, for a Lab or Luv profile
    kLab16 = 20,
};

// 2 and 3: grey of the standard outputs.
constexpr bool IsGray(int32_t type) { return type == kGray8 || type == kGray16; }

// 15 and 16: grey in the camera's space.
constexpr bool IsCameraGray(int32_t type) { return type == kCameraGray8 || type == kCameraGray16; }

// 4 to 11: RGB in the standard space (sRGB), in any sample order.
constexpr bool IsRgb(int32_t type) { return type >= kRgb8 && type <= kBgrx16; }

// 12 to 14.
constexpr bool IsCameraRgb(int32_t type) { return type >= kCameraRgb8 && type <= kCameraRgb12; }

// 12 to 16: every output in the camera's space, colour or grey.
constexpr bool InCameraSpace(int32_t type) { return IsCameraRgb(type) || IsCameraGray(type); }

// 17 and 18.
constexpr bool IsQuad(int32_t type) { return type == kQuad8 || type == kQuad16; }

// The type whose format and develop modes a render of `type` takes: a colour mosaic develops its
// grey outputs as 8-bit RGB, which the colour stage then makes grey.
constexpr int32_t DevelopedAs(int32_t type, bool mosaic) { return mosaic && IsGray(type) ? kRgb8 : type; }

}  // namespace output_type
}  // namespace TethrixSdk
