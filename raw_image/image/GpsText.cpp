#include "raw_image/image/GpsText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace TethrixSdk {

namespace {

constexpr size_t kDisplayLimit = 254;
constexpr size_t kShortGllLength = 38;  // from "GP" on; a shorter GLL sentence has no usable time
constexpr size_t kPlgrRecordLength = 92;
constexpr std::string_view kSeparators = " ,\t\r\nTG*";

// Tokens as strtok gives them: runs of separators count as one.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next()
    {
        const size_t start = text_.find_first_not_of(kSeparators, at_);
        if (start == std::string_view::npos) {
            at_ = text_.size();
            return std::nullopt;
        }
        size_t end = text_.find_first_of(kSeparators, start);
        if (end == std::string_view::npos) end = text_.size();
        at_ = end;
        return text_.substr(start, end - start);
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

char At(std::string_view text, size_t index) { return index < text.size() ? text[index] : '\0'; }

// Appends "Lat: " lat "," N/S "\r" "Lon: " lon "," E/W "\r"; false when a token is missing.
bool AppendPosition(Tokens& tokens, std::string& out, std::optional<std::string_view> latitude)
{
    const auto northSouth = tokens.Next();
    const auto longitude = latitude && northSouth ? tokens.Next() : std::nullopt;
    const auto eastWest = longitude ? tokens.Next() : std::nullopt;
    if (!eastWest) return false;
    out.append(*latitude).append(",").append(*northSouth).append("\r");
    out.append("Lon: ").append(*longitude).append(",").append(*eastWest).append("\r");
    return true;
}

enum class Parsed { Failed, Done, WithRecord };

Parsed FormatGll(std::string_view sentence, size_t typeAt, std::string& out)
{
    if (At(sentence, typeAt + 3) == ',' && At(sentence, typeAt + 4) == ',') return Parsed::Failed;
    Tokens tokens(sentence.substr(typeAt + 3));
    out.append("Lat: ");
    if (!AppendPosition(tokens, out, tokens.Next())) return Parsed::Failed;
    const auto time = tokens.Next();
    if (!time || sentence.size() < kShortGllLength) {
        out.append("UTC: ******\r");
        return Parsed::Done;
    }
    const auto status = tokens.Next();
    if (!status) return Parsed::Failed;
    out.append("UTC: ").append(*time).append(",").append(*status).append("\r");
    return Parsed::WithRecord;
}

Parsed FormatGga(std::string_view sentence, size_t typeAt, std::string& out)
{
    const bool noTime = At(sentence, typeAt + 4) == ',';
    if (At(sentence, typeAt + 3) == ',' && noTime && At(sentence, typeAt + 5) == ',') return Parsed::Failed;
    Tokens tokens(sentence.substr(typeAt + 3));
    if (noTime) {
        out.append("\rLat: ");
    } else {
        const auto time = tokens.Next();
        if (!time) return Parsed::Failed;
        out.append("UTC: ").append(*time).append("\rLat: ");
    }
    if (!AppendPosition(tokens, out, tokens.Next())) return Parsed::Failed;
    tokens.Next();  // fix quality
    tokens.Next();  // satellites
    const auto third = tokens.Next();
    out.append("Alt: ");
    const auto next = tokens.Next();
    if (!third || !next) return Parsed::Failed;
    if (next->front() == 'M') {
        // An empty dilution field: the third token already was the altitude.
        out.append(*third).append(",").append(*next).append("\r");
        return Parsed::WithRecord;
    }
    const auto unit = tokens.Next();
    if (!unit) return Parsed::Failed;
    out.append(*next).append(",").append(*unit).append("\r");
    return Parsed::WithRecord;
}

uint8_t HexDigit(char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); }

// Eight hex digits: their byte pairs are bytes 2, 3, 0, 1 of a little-endian single.
float RecordFloat(std::string_view digits)
{
    uint8_t bytes[4];
    static constexpr int kByteOfPair[4] = {2, 3, 0, 1};
    for (int pair = 0; pair < 4; ++pair)
        bytes[kByteOfPair[pair]] =
            static_cast<uint8_t>(HexDigit(digits[2 * pair]) * 16 + HexDigit(digits[2 * pair + 1]));
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// "Lat: " or "Lon: ", whole degrees, minutes "%07.4lf" and the hemisphere.
void AppendAngle(std::string& out, const char* label, float radiansTimesFour, const char* positive,
                 const char* negative)
{
    double degrees = static_cast<double>(radiansTimesFour) / 4 * 180 / std::numbers::pi;
    if (!std::isfinite(degrees)) degrees = 0;
    degrees = std::fmax(-1.0e9, std::fmin(1.0e9, degrees));
    const auto whole = static_cast<int32_t>(degrees);
    char text[64];
    std::snprintf(text, sizeof text, "%d%07.4lf", whole < 0 ? -whole : whole, std::fabs(degrees - whole) * 60);
    out.append(label).append(text).append(degrees >= 0 ? positive : negative);
}

void AppendRecord(std::string_view work, std::string& out)
{
    const size_t at = work.find("PLGR");
    if (at == std::string_view::npos || work.size() - at < kPlgrRecordLength) return;
    const std::string_view record = work.substr(at);
    AppendAngle(out, "Lat: ", RecordFloat(record.substr(44, 8)), ",N\r", ",S\r");
    AppendAngle(out, "Lon: ", RecordFloat(record.substr(52, 8)), ",E\r", ",W\r");
    char text[512];
    std::snprintf(text, sizeof text, "%8.2fm\r", static_cast<double>(RecordFloat(record.substr(84, 8))) / 4);
    out.append("Alt: ").append(text);
}

std::optional<std::string> FinishedGpsText(std::string display)
{
    if (display.empty()) return std::nullopt;
    if (display.size() > kDisplayLimit) display.resize(kDisplayLimit);
    return display;
}

}  // namespace

std::optional<std::string> FormatGpsText(std::string_view description)
{
    description = description.substr(0, description.find('\0'));
    size_t start = description.find('$');
    if (start == std::string_view::npos) start = description.find("PLGR");
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view work = description.substr(start);
    std::string display;
    const size_t gp = work.find("GP");
    if (gp != std::string_view::npos) {
        const std::string_view sentence = work.substr(gp);
        const size_t typeAt = At(sentence, 2) == 'S' ? 3 : 2;
        const std::string_view type = sentence.substr(std::min(typeAt, sentence.size()), 3);
        Parsed parsed = Parsed::Failed;
        if (type == "GLL")
            parsed = FormatGll(sentence, typeAt, display);
        else if (type == "GGA")
            parsed = FormatGga(sentence, typeAt, display);
        if (parsed == Parsed::Failed) return std::nullopt;
        if (parsed == Parsed::Done) return FinishedGpsText(std::move(display));
    }
    AppendRecord(work, display);
    return FinishedGpsText(std::move(display));
}

void InsertGpsText(uint8_t* description, size_t length, std::string_view display)
{
    if (description == nullptr || length == 0) return;
    const std::string_view text(reinterpret_cast<const char*>(description), length);
    const std::string_view first = text.substr(0, text.find('\0'));
    size_t start = first.find('$');
    if (start == std::string_view::npos) start = first.find("PLGR");
    if (start != std::string_view::npos) {
        const size_t zero = text.find('\0');
        std::string second;
        if (zero != std::string_view::npos) {
            const std::string_view rest = text.substr(zero + 1);
            second = std::string(rest.substr(0, rest.find('\0')));
        }
        const size_t last = length - 1;
        size_t w = start;
        for (size_t i = 0; i < display.size() && w < last; ++i) description[w++] = static_cast<uint8_t>(display[i]);
        if (w < last) description[w++] = 0;
        for (size_t i = 0; i < second.size() && w < last; ++i) description[w++] = static_cast<uint8_t>(second[i]);
        std::memset(description + w, 0, length - w);
    }
    for (size_t i = 0; i < length; ++i) {
        if (description[i] == '\n') description[i] = '\r';
    }
}

std::string FormatGpsDateTime(const uint16_t* dateTime, std::string_view text)
{
    const auto field = [&](int index) { return static_cast<int16_t>(dateTime[index]); };
    char head[96];
    std::snprintf(head, sizeof head, "Date: %02hd/%02hd/%02hd  Time: %02hd:%02hd:%02hd",
                  static_cast<int16_t>(field(4) + 1), field(3), static_cast<int16_t>(field(5) + 1900), field(2),
                  field(1), field(0));
    std::string out = head;
    text = text.substr(0, text.find('\0'));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) out.append("  ").append(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace TethrixSdk
