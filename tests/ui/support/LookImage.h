#pragma once
// An image for the preview's colour controls: two looks, a white point between 2000 and 7500 K,
// every balance available, and look names that throw when a test asks.
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ImageProcessParam.h"
#include "imaging/testing/MinimalImage.h"

namespace uitest {

class LookImage final : public PictavelCore::testing::MinimalImage {
public:
    LookImage() : MinimalImage(PictavelCore::FilePathSpec("/shots/IMG_0001.DCR")) { SetColorImage(true); }
    std::vector<std::string> GetLookNames() override {
        if (looksThrow) throw std::runtime_error("look profiles gone");
        return {"Product", "Portrait"};
    }
    bool HasWhitePoint() override { return true; }
    bool IsBalanceTypeAvailable(int32_t) override { return true; }
    void GetWhitePointRange(int16_t, uint16_t& low, uint16_t& value, uint16_t& high) override {
        low = 2000;
        value = 5000;
        high = 7500;
    }
    PictavelCore::ImageProcessParam GetCameraProcessParam() override {
        PictavelCore::ImageProcessParam param;
        param.lookName = "Product";
        param.whitePoint = 5000;
        return param;
    }
    bool looksThrow = false;
};

}  // namespace uitest
