#include "raw_image/raw_classes/V30BuiltinTables.h"

#include <array>
#include <optional>

#include "raw_image/raw_classes/builtin_tables.h"
#include "raw_image/stages/SdkNoiseProfile.h"

namespace TethrixSdk {

namespace v30_tables {

namespace {

constexpr size_t kLimits = 5;

constexpr std::array<builtin_tables::ProfileKnots, 3> kProfiles = {{
    {10, 0x8F, {3, 35, 3, 34, 5, 56}, {34, 94, 31, 91, 61, 170}},
    {5, 0x8B, {1, 38, 1, 38, 2, 58}, {6, 76, 6, 76, 9, 101}},
    {10, 0x89, {5, 9, 6, 8, 22, 75}, {28, 70, 27, 67, 67, 130}},
}};

constexpr std::array<ModelValues, 12> kModels = {{
    {11, 2, 7, 1, 1},
    {12, 2, 7, 1, 1},
    {13, 0, 0, 0, 0},
    {14, 3, 8, 1, 2},
    {15, 3, 8, 1, 2},
    {16, 2, 7, 1, 1},
    {17, 3, 8, 1, 2},
    {18, 10, 9, 1, 3},
    {19, 0, 0, 0, 4},
    {20, 0, 0, 0, 4},
    {21, 0, 4, 2, 5},
    {22, 0, 4, 2, 5},
}};

// The five rows of limits: flat, smooth, detail, pair flat, pair detail.
constexpr std::array<std::array<uint16_t, kLimits>, 5> kRows = {{
    {200, 300, 500, 200, 50},
    {250, 350, 550, 200, 50},
    {350, 450, 650, 200, 50},
    {450, 550, 750, 200, 50},
    {300, 400, 600, 200, 50},
}};

struct LimitTableKnots {
    uint16_t firstCode;
    std::vector<int32_t> rows;  // the row (1 to 5) of each consecutive code
};

std::vector<uint16_t> BuildLimitTable(const LimitTableKnots& knots)
{
    const auto n = static_cast<uint16_t>(knots.rows.size());
    std::vector<uint16_t> values = {n};
    for (uint16_t k = 0; k < n; ++k) values.push_back(static_cast<uint16_t>(knots.firstCode + k));
    for (int32_t row : knots.rows) {
        const auto& limits = kRows[static_cast<size_t>(row - 1)];
        values.insert(values.end(), limits.begin(), limits.end());
    }
    return values;
}

std::optional<uint32_t> IsoOf(uint16_t code)
{
    for (const IsoCode& entry : IsoCodeTable()) {
        if (entry.code == code) return entry.iso;
    }
    return std::nullopt;
}

uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

const ModelValues* FindModel(int32_t modelId)
{
    for (const ModelValues& model : kModels) {
        if (model.id == modelId) return &model;
    }
    return nullptr;
}

const std::vector<uint16_t>& NoiseProfile(int32_t table)
{
    static const std::array<std::vector<uint16_t>, kProfiles.size()> kBuilt = [] {
        std::array<std::vector<uint16_t>, kProfiles.size()> built;
        for (size_t k = 0; k < kProfiles.size(); ++k) built[k] = builtin_tables::BuildProfile(kProfiles[k]);
        return built;
    }();
    if (table >= 7 && table <= 9) return kBuilt[static_cast<size_t>(table - 7)];
    return builtin_tables::NoiseProfile(table);
}

bool ChromaDefaults(int32_t settings, ChromaSettings& out)
{
    if (settings != 1 && settings != 2) return false;
    out = ChromaSettings{};
    out.WeightScale = 64;
    out.ChromaTransform = settings == 2 ? 1 : 0;
    return true;
}

const std::vector<uint16_t>& DefectLimitTable(int32_t table)
{
    static const std::array<std::vector<uint16_t>, 5> kBuilt = {
        BuildLimitTable({0x8F, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}}),
        BuildLimitTable({0x8B, {1, 1, 1, 2, 2}}),
        BuildLimitTable({0x8D, {1, 1, 1, 2, 2, 5}}),
        BuildLimitTable({0x91, {1, 1, 1, 2, 2}}),
        BuildLimitTable({0x92, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4}}),
    };
    static const std::vector<uint16_t> kNone;
    if (table < 1 || table > 5) return kNone;
    return kBuilt[static_cast<size_t>(table - 1)];
}

bool NearestLimitRow(const std::vector<uint16_t>& table, uint32_t iso, int32_t& row)
{
    if (table.empty()) return false;
    const size_t n = table[0];
    if (n == 0 || table.size() < 1 + n + kLimits * n) return false;
    const std::optional<uint32_t> firstIso = IsoOf(table[1]), lastIso = IsoOf(table[n]);
    if (!firstIso || !lastIso) return false;
    size_t low = 0, high = n - 1;
    uint32_t lowIso = *firstIso, highIso = *lastIso;
    for (size_t k = 0; k < n; ++k) {
        const std::optional<uint32_t> entry = IsoOf(table[1 + k]);
        if (!entry) continue;
        if (*entry == iso) {
            row = static_cast<int32_t>(k);
            return true;
        }
        if (*entry<iso&& * entry> lowIso) low = k, lowIso = *entry;
        if (*entry > iso && *entry < highIso) high = k, highIso = *entry;
    }
    row = static_cast<int32_t>(Distance(iso, lowIso) < Distance(iso, highIso) ? low : high);
    return true;
}

}  // namespace v30_tables

}  // namespace TethrixSdk
