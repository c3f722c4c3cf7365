#include "sim/simraw/SimRawPresets.h"

#include <algorithm>

namespace simraw {
namespace {

enum : uint16_t {
    kFlag = 1,
    kInt32 = 2,
    kBytes = 5,
    kInt32s = 8,
    kLighting = 9,
    kFloat = 10,
    kRotation = 15,
    kTriple = 17,
    kFloats = 19
};

struct Body {
    const char* name;
    int32_t modelCode;
    const char* model;      // TIFF tag 272
    const char* modelText;  // attribute 502, as the body spells it
    bool colour;
    bool temperature;
    int32_t width;  // the sensor
    int32_t height;
};

constexpr Body kBodies[] = {
    {"d1x_1824", 1824, "TLX D1x", "TLX D1x", true, false, 3008, 2000},
    {"d2mono_1889", 1889, "TLX D2 Mono", "TLX D2 Mono", false, false, 3072, 2048},
    {"zeta_2048", 2048, "TLX Pro Zeta", "TLX Pro ZETA", true, true, 4256, 2848},
    {"theta_2050", 2050, "TLX Pro Theta/c", "TLX Pro Theta/c", true, true, 4896, 3264},
    {"omniback_16384", 16384, "OmniBack", "OmniBack", true, false, 4000, 4000},
    {"reader", 1888, "TLX D2C", "TLX D2C", true, false, 2496, 1664},
};

const Body* Find(const std::string& name) {
    for (const Body& body : kBodies)
        if (name == body.name) return &body;
    return nullptr;
}

bool Is(const Body& body, const char* name) { return std::string(body.name) == name; }

// The white-balance data of a body: opaque to everybody but the camera.
std::vector<uint8_t> WhiteBalanceData(int32_t modelCode) {
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(modelCode)) & 0xFF);
    return data;
}

void Identity(SimRawAttributes& a, const Body& body, const SimRawPicture& p) {
    a.AddText(502, body.modelText);
    a.AddInt32(532, body.modelCode);
    a.AddInt32(1951, body.colour ? 3 : 1);
    a.AddInt32(1920, Is(body, "zeta_2048") ? 1 : 0);
    a.AddInt32s(1921, kFlag, {0});
    // the back writes no settings text
    if (!Is(body, "omniback_16384"))
        a.AddText(527, "Camera:  " + std::string(body.model) + "\nWidth:  " + std::to_string(p.width) +
                           "\nHeight:  " + std::to_string(p.height));
    if (body.temperature) {
        a.AddText(531, "Talvo TLX");
        a.AddText(524, "(c) Talvo Studio");
        a.AddText(1905, "");
    }
}

void Exposure(SimRawAttributes& a, const Body& body) {
    a.AddFloats(1800, kFloat, {0.0f});
    a.AddFloats(1801, kFloat, {-2.0f});
    a.AddFloats(1802, kFloat, {2.0f});
    a.AddInt32s(1901, kInt32, body.temperature ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0});
}

void GeometryAndSharpening(SimRawAttributes& a, const Body& body, const SimRawPicture& p) {
    a.AddInt32s(1922, kRotation, {0});
    a.AddRect(1923, 0, 0, 0, 0);  // all zeros: the full image
    if (body.temperature) {
        a.AddInt32s(1927, kRotation, {0});
        a.AddRect(1928, 0, 0, p.height, p.width);
        a.AddInt32s(1867, kFlag, {1});
    }
    a.AddInt32s(1860, kInt32s, {8, 10, 2});
    a.AddInt32s(1861, kInt32s, {8, 10, 2});
    a.AddInt32s(1862, kInt32s, {0, 0, 0});
    a.AddInt32s(1863, kInt32s, {5, 10, 2});
    a.AddInt32s(1864, kInt32s, {10, 20, 4});
    a.AddInt32s(1865, kInt32s, {15, 30, 6});
}

void LooksAndFiles(SimRawAttributes& a, const Body& body) {
    // the third-generation body was set to its portrait look; the back records no look
    if (!Is(body, "omniback_16384")) a.AddInt32(1954, Is(body, "d1x_1824") ? 1 : 0);
    a.AddInt32(1953, body.temperature ? 2 : 0);
    a.AddBytes(1845, WhiteBalanceData(body.modelCode));
}

// The balance that renders the chart's grey of `lighting` neutral: {1000 G / R, 1000, 1000 G / B}.
std::vector<int16_t> NeutralOf(int32_t lighting) {
    const GreyPatch grey = SimChart::Grey(2, 2, lighting);
    auto ratio = [&grey](int channel) {
        return static_cast<int16_t>((1000 * grey.rgb[1] + grey.rgb[channel] / 2) / grey.rgb[channel]);
    };
    return {ratio(0), 1000, ratio(2)};
}

void Balance(SimRawAttributes& a, const Body& body) {
    if (!body.colour) {
        a.AddInt32(1840, 7);
        a.AddInt32(1842, 0);
        a.AddInt32(1841, 0);
        a.AddInt32(1850, 0);
        return;
    }
    // Every picture is taken in daylight, where the chart's greys record balanced. The presets
    // neutralise the chart's grey of their light: 305 daylight, 301 tungsten, 303 fluorescent,
    // 302 flash. The camera balance equals the daylight preset on the third-generation body; the
    // back's own measurement (and the automatic triple 306) lie a little beside it.
    // The back offers no custom balance and records neither whether an automatic balance
    // exists nor its lighting, so it has none; the reader's files lack the automatic triple.
    // The fourth-generation bodies store the balance mode: the zeta in 1857, the theta only in
    // 1840 (automatic); the zeta's automatic exposure lies outside its range, the theta has none.
    const bool back = Is(body, "omniback_16384");
    const bool theta = Is(body, "theta_2050");
    a.AddInt16s(300, kTriple, back ? std::vector<int16_t>{1020, 1000, 985} : NeutralOf(0));
    a.AddInt16s(305, kTriple, NeutralOf(0));
    a.AddInt16s(301, kTriple, NeutralOf(1));
    a.AddInt16s(303, kTriple, NeutralOf(2));
    a.AddInt16s(302, kTriple, NeutralOf(3));
    a.AddInt16s(304, kTriple, {897, 1000, 1130});  // measured under light of 4800 K
    a.AddInt32(1844, 2);
    if (!Is(body, "reader")) a.AddInt16s(306, kTriple, {985, 1000, 1012});
    if (!back) {
        a.AddInt32(1843, 1);
        a.AddInt32(1850, 1);
    }
    if (!theta) a.AddFloats(1803, kFloat, {Is(body, "zeta_2048") ? 2.5f : 0.3f});
    a.AddInt32s(320, kInt32, back ? std::vector<int32_t>{0, 1, 2, 3, 5} : std::vector<int32_t>{0, 1, 2, 3, 4, 5});
    a.AddInt32s(1846, kInt32, {0, 1, 2, 3});
    a.AddInt32(1840, theta ? 5 : body.temperature ? 0 : 2);
    if (!back) a.AddInt32(1842, body.temperature ? 0 : 3);
    // the third-generation body recorded the daylight it shot in as its lighting
    if (!back) a.AddInt32(1841, 0);
    a.AddInt32(1857, Is(body, "zeta_2048") ? 0 : -1);
    a.AddInt16s(331, kLighting, {0, 0, 0});
    a.AddInt16s(332, kLighting, {-100, 0, 100});
    if (!body.temperature) return;
    a.AddInt16s(321, kTriple, {0, 5500, 0});  // shot in daylight
    a.AddInt16s(322, kTriple, {4500, 5500, 6500});
    a.AddInt16s(323, kTriple, {2500, 2850, 3500});
    a.AddInt16s(324, kTriple, {3500, 4200, 5000});
    a.AddInt16s(325, kTriple, {5500, 6000, 7000});
    a.AddInt16s(326, kTriple, {2000, 5200, 12000});
    a.AddInt16s(327, kTriple, {2000, 5400, 12000});
    a.AddInt16s(328, kTriple, {0, 0, 0});
    a.AddInt16s(329, kTriple, {0, 5000, 0});
}

void Settings(SimRawAttributes& a, const Body& body) {
    if (body.temperature) {
        a.AddInt32(1820, 50);
        a.AddInt32s(1821, kInt32, {4, 5, 6, 7});
        a.AddInt32(1822, 5);
        a.AddInt32(1823, 50);
        a.AddInt32(1824, 5);
        a.AddInt32(1847, 35);
        a.AddInt32(1968, 50);
        if (Is(body, "zeta_2048")) a.AddInt32s(1955, kInt32s, {15, 25, 35, 45, 55});
        a.AddInt32s(1956, kInt32s, {10, 20, 30, 40});
        a.AddInt32s(1969, kInt32s,
                    Is(body, "zeta_2048") ? std::vector<int32_t>{0, 50, 100, 50} : std::vector<int32_t>{0, 50, 100});
        a.AddInt32(1811, 1);
    } else if (!body.colour) {
        a.AddInt32(1820, 50);
        a.AddInt32s(1821, kInt32, {0, 1, 2, 3, 9});  // 9 is no setting value
        a.AddInt32(1822, 0);
        a.AddInt32(1823, 50);
        a.AddInt32(1824, 0);
        a.AddInt32(1811, 0);
    } else if (!Is(body, "omniback_16384")) {
        a.AddInt32(1811, 0);
    }
}

// Levels in 8-bit input units: black, middle grey and white points.
void Levels(SimRawAttributes& a, const Body& body) {
    if (!body.temperature) return;
    a.AddFloats(1957, kFloats, {0.0f, 128.0f, 255.0f});
    a.AddInt32s(1958, kInt32s, {0, 128, 255});
    a.AddInt32(1959, 128);
    a.AddInt32s(1960, kFlag, {0});
    a.AddFloats(1961, kFloat, {2.0f});
    a.AddFloats(1962, kFloats, {0.0f, 128.0f, 255.0f});
    a.AddInt32(1970, 50);
    a.AddInt32(1971, 50);
    a.AddInt32(1972, 60);
}

}  // namespace

const std::vector<std::string>& SimRawPresets::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Body& body : kBodies) out.emplace_back(body.name);
        return out;
    }();
    return names;
}

bool SimRawPresets::Exists(const std::string& name) { return Find(name) != nullptr; }

std::string SimRawPresets::Model(const std::string& name) {
    const Body* body = Find(name);
    return body ? body->model : std::string();
}

SimRawSize SimRawPresets::SensorSize(const std::string& name) {
    const Body* body = Find(name);
    return body ? SimRawSize{body->width, body->height} : SimRawSize{};
}

bool SimRawPresets::Colour(const std::string& name) {
    const Body* body = Find(name);
    return !body || body->colour;
}

SimRawAttributes SimRawPresets::Attributes(const std::string& name, const SimRawPicture& picture,
                                           const SimRawIdentity& identity) {
    SimRawAttributes a = SimRawWriter::StandardAttributes(picture, identity.fileName, identity.serial,
                                                          identity.firmware, identity.number);
    const Body* body = Find(name);
    if (!body) return a;
    Identity(a, *body, picture);
    Exposure(a, *body);
    GeometryAndSharpening(a, *body, picture);
    LooksAndFiles(a, *body);
    Balance(a, *body);
    Settings(a, *body);
    Levels(a, *body);
    return a;
}

}  // namespace simraw
