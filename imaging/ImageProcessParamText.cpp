// The text form of ImageProcessParam: 42 lines, one value each, in the "C" locale.
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ImageProcessParam.h"

namespace PictavelCore {

namespace {

constexpr const char* kHeader = "ImageProcessParam";
constexpr std::streamsize kLineBuffer = 256;  // lines of 255 characters at most

// Builds the lines in a stream of its own, so that neither the caller's locale nor its
// formatting flags change a number.
class LineWriter {
public:
    LineWriter() { text_.imbue(std::locale::classic()); }

    template <class Value>
    void Line(const Value& value) {
        text_.str(std::string());
        text_ << value;
        lines_.push_back(text_.str());
    }
    void Line(int16_t value) { Line(int32_t(value)); }
    void Line(uint16_t value) { Line(uint32_t(value)); }
    void Line(bool value) { Line(value ? 1 : 0); }
    void Triple(const ImageProcessParam::Triple& triple) {
        for (int16_t v : triple) Line(v);
    }

    // Each line ends with a line feed and is flushed on its own.
    void WriteTo(std::ostream& out) const {
        for (const std::string& line : lines_) {
            out.write(line.data(), std::streamsize(line.size()));
            out.put('\n');
            out.flush();
        }
    }

private:
    std::ostringstream text_;
    std::vector<std::string> lines_;
};

// While it lives the stream reads numbers in the "C" locale with default flags.
class ClassicReading {
public:
    explicit ClassicReading(std::istream& in)
        : in_(in),
          locale_(in.imbue(std::locale::classic())),
          flags_(in.flags(std::ios_base::dec | std::ios_base::skipws)) {}
    ~ClassicReading() {
        in_.flags(flags_);
        in_.imbue(locale_);
    }
    ClassicReading(const ClassicReading&) = delete;
    ClassicReading& operator=(const ClassicReading&) = delete;

private:
    std::istream& in_;
    std::locale locale_;
    std::ios_base::fmtflags flags_;
};

// A member changes only when its value was read: after a failure the rest keep theirs.
template <class Value>
void ReadNumber(std::istream& in, Value& member) {
    Value value{};
    if (in >> value) member = value;
}

void ReadTriple(std::istream& in, ImageProcessParam::Triple& triple) {
    for (int16_t& v : triple) ReadNumber(in, v);
}

void SkipRestOfLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

// A whole line of at most 255 characters; a longer one fails the stream.
void ReadTextLine(std::istream& in, std::string& member) {
    char buffer[kLineBuffer];
    in.getline(buffer, kLineBuffer);
    if (in.fail()) return;
    std::streamsize length = in.gcount();
    if (length > 0 && !in.eof()) --length;  // the line feed was counted
    member.assign(buffer, size_t(length));
}

// True when something other than white space is left; sets no failure.
bool MoreToRead(std::istream& in) {
    in >> std::ws;
    return !in.eof();
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ImageProcessParam& p) {
    LineWriter w;
    w.Line(kHeader);
    w.Line(ImageProcessParam::kTextVersion);
    for (int32_t v :
         {p.sharpenMode, p.sharpenA, p.sharpenB, p.sharpenC, p.settingValue, p.percentA, p.percentB, p.percentC}) {
        w.Line(v);
    }
    w.Line(p.realSetting);
    w.Line(p.lightingUsed);
    w.Line(p.lightingChoice);
    w.Line(p.lookName);
    w.Line(p.colorMode);
    w.Line(p.rotation);
    w.Line(p.balanceMode);
    w.Triple(p.autoBalance);
    w.Triple(p.clickBalance);
    w.Triple(p.customBalance);
    w.Triple(p.LightingTripleAt(p.lightingChoice));
    for (int32_t v : {p.crop.top, p.crop.left, p.crop.bottom, p.crop.right}) w.Line(v);
    w.Line(p.profileText);
    w.Line(p.outputProfileChoice);
    w.Line(p.outputProfileName);
    w.Line(p.whitePoint);
    for (float level : p.levels) w.Line(level);
    w.Line(p.levelsOn);
    w.Line(p.lastValue);
    w.WriteTo(out);
    return out;
}

std::istream& operator>>(std::istream& in, ImageProcessParam& p) {
    ClassicReading classic(in);
    std::string header;
    in >> header;
    int32_t version = 0;
    if (!(in >> version) || version < ImageProcessParam::kTextVersion) {
        ThrowOrxError("ImageProcessParam::operator>>", 1402, "ImageProcessParam", 143);
    }
    for (int32_t* v : {&p.sharpenMode, &p.sharpenA, &p.sharpenB, &p.sharpenC, &p.settingValue, &p.percentA, &p.percentB,
                       &p.percentC}) {
        ReadNumber(in, *v);
    }
    ReadNumber(in, p.realSetting);
    ReadNumber(in, p.lightingUsed);
    ReadNumber(in, p.lightingChoice);
    SkipRestOfLine(in);
    ReadTextLine(in, p.lookName);
    ReadNumber(in, p.colorMode);
    ReadNumber(in, p.rotation);
    ReadNumber(in, p.balanceMode);
    ReadTriple(in, p.autoBalance);
    ReadTriple(in, p.clickBalance);
    ReadTriple(in, p.customBalance);
    // The triple of the lighting choice just read; for a choice outside 0..6 it is dropped.
    ImageProcessParam::Triple dropped{};
    const bool known = p.lightingChoice >= 0 && p.lightingChoice < ImageProcessParam::kLightingChoices;
    ReadTriple(in, known ? p.lightingBalances[size_t(p.lightingChoice)] : dropped);
    for (int32_t* v : {&p.crop.top, &p.crop.left, &p.crop.bottom, &p.crop.right}) ReadNumber(in, *v);
    SkipRestOfLine(in);
    ReadTextLine(in, p.profileText);
    ReadNumber(in, p.outputProfileChoice);
    SkipRestOfLine(in);
    ReadTextLine(in, p.outputProfileName);
    // Older texts end earlier; what they lack keeps its value.
    if (!MoreToRead(in)) return in;
    ReadNumber(in, p.whitePoint);
    if (!MoreToRead(in)) return in;
    for (float& level : p.levels) ReadNumber(in, level);
    ReadNumber(in, p.levelsOn);
    if (!MoreToRead(in)) return in;
    ReadNumber(in, p.lastValue);
    return in;
}

}  // namespace PictavelCore
