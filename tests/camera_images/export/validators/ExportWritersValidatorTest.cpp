// Every exported file read by tools nobody on the project wrote: a table of TIFF and JPEG
// exports (8 and 16 bits, RGB and gray, unscaled and the four scaling modes, IPTC, GPS, the
// output profile, the imprint, margins, the quality kinds, profiles of 64,000 and 64,001
// bytes, odd and even IPTC and settings texts, odd picture sizes, a source whose SubIFD the
// Exif reader cannot reach), each checked by tiffinfo, tiffdump, identify,
// convert, jpeginfo, djpeg, exiv2 and exiftool. Warnings count only when our writer caused
// them; the allow-list names the others. Every case is exported first; the tools that take many
// files (exiftool, identify, jpeginfo, exiv2) then read them all in one run each, since their
// start-up costs far more than a small file.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "camera_images/export/ExportWriting.h"
#include "camera_images/export/JPEGQuantTables.h"
#include "camera_images/export/JPEGSegments.h"
#include "tests/camera_images/export/ExportWriterFixture.h"
#include "tests/support/validators/ValidatorRunner.h"

using namespace PictavelCore;
using namespace exporttest;
using testsupport::ToolResult;
using testsupport::ValidatorRunner;

namespace {

// Complaints about what the file format asks for (the private IFD, DateTimeOriginal beside
// the image, the serial number and image number in IFD 0, the camera's own segments, the
// Exif size tags a TIFF carries) or about the camera's own GPS record: not ours to mend.
bool Allowed(const std::string& line) {
    static const char* const allowed[] = {
        "Unknown field with tag 33424",
        "Unknown field with tag 36867",
        "Non-standard IFD0 tag 0x8290",
        "Wrong IFD for 0x9003 DateTimeOriginal",
        "ComponentsConfiguration is not allowed in TIFF",
        "ExifImageWidth is not allowed in TIFF",
        "ExifImageHeight is not allowed in TIFF",
        "Missing required TIFF GPS tag",
        "Non-standard IFD0 tag 0x827d Model2",
        "Non-standard IFD0 tag 0x9211 ImageNumber",
        "Unknown APP4 'ZXBigTN' segment",
        "Unknown APP5 'LUMO1' segment",
    };
    for (const char* a : allowed)
        if (line.find(a) != std::string::npos) return true;
    return line.empty();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

void ExpectOnlyAllowed(const std::string& text, const std::string& tool) {
    for (const std::string& line : Lines(text)) EXPECT_TRUE(Allowed(line)) << tool << ": " << line;
}

std::string Squeezed(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n' || ch == '\t') ch = ' ';
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out += ch;
    }
    return out;
}

std::string Value(const std::string& exiftoolOut, const std::string& key) {
    for (const std::string& line : Lines(exiftoolOut)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name == key) return line.substr(colon + 2);
    }
    return "<none>";
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

// The rendered pixels of the whole picture, packed, 16-bit samples high byte first.
std::vector<uint8_t> Packed(ExportImageArray& rendered, bool bigEndian) {
    const uint64_t rowBytes = uint64_t(rendered.Width()) * rendered.GetSamplesPerPixel() * rendered.GetBytesPerSample();
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < rendered.Height(); ++y) {
        const uint8_t* row = rendered.PixelAddress(0, y);
        out.insert(out.end(), row, row + rowBytes);
    }
    if (bigEndian && rendered.GetBytesPerSample() == 2)
        for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return out;
}

// What an export left for the checks: the file, and what the writer should have put in it.
struct Exported {
    ExportCase c;
    std::string path;
    std::vector<uint8_t> pixels;  // the rendering, packed, 16-bit samples high byte first
    bool rgb = true;
    int32_t outputWidth = 0, outputHeight = 0;
    bool settingsText = false;  // the image had a camera settings text to write
    std::string Sibling(const std::string& suffix) const { return path.substr(0, path.rfind('.')) + suffix; }
};

// A tool's output of a run over many files, cut into each file's part. exiftool and exiv2 -pS
// head each file's part with a line naming it; identify, jpeginfo and exiv2 -pa/-pi (given more
// than one file) begin each line with the file's name.
class PerFile {
public:
    PerFile() = default;
    static PerFile ByHeading(const ToolResult& run, const std::string& heading, const std::vector<std::string>& paths) {
        PerFile parts(run);
        if (paths.size() == 1) {
            parts.text_[paths[0]] = run.out;
            return parts;
        }
        std::string* part = nullptr;
        for (const std::string& line : Lines(run.out)) {
            if (line.rfind(heading, 0) == 0) {
                part = &parts.text_[line.substr(heading.size())];
                continue;
            }
            if (part) *part += line + "\n";
        }
        return parts;
    }
    static PerFile ByLinePrefix(const ToolResult& run, const std::vector<std::string>& paths) {
        PerFile parts(run);
        if (paths.size() == 1) {
            parts.text_[paths[0]] = run.out;
            return parts;
        }
        for (const std::string& line : Lines(run.out)) {
            for (const std::string& path : paths) {
                if (line.rfind(path + " ", 0) == 0) parts.text_[path] += line + "\n";
            }
        }
        return parts;
    }

    std::string operator[](const std::string& path) const {
        const auto found = text_.find(path);
        return found == text_.end() ? std::string() : found->second;
    }
    const ToolResult& Run() const { return run_; }

private:
    explicit PerFile(const ToolResult& run) : run_(run) {}
    ToolResult run_;
    std::map<std::string, std::string> text_;
};

std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& paths) {
    command.insert(command.end(), paths.begin(), paths.end());
    return command;
}

// The fields after the file's name on its line of identify's output.
std::string Fields(const PerFile& identify, const std::string& path) {
    std::string line = identify[path];
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line.size() > path.size() ? line.substr(path.size() + 1) : std::string();
}

// The first `count` space-separated fields of `text`.
std::string FirstFields(const std::string& text, int count) {
    std::istringstream in(text);
    std::string out, field;
    for (int i = 0; i < count && in >> field; ++i) out += (i == 0 ? "" : " ") + field;
    return out;
}

class ExportWritersValidatorTest : public ExportWriterFixture {
protected:
    void SetUp() override {
        ExportWriterFixture::SetUp();
        profile64000_ = RegisterProfile(ProfileOfSize("Test Output 64000", 64000));
        profile64001_ = RegisterProfile(ProfileOfSize("Test Output 64001", 64001));
    }

    Exported ExportOne(const ExportCase& c, int index) {
        Exported e;
        e.c = c;
        e.path = folder_ / ("case" + std::to_string(index) + (c.format == 0 ? ".tif" : ".jpg"));
        ExportImageArray rendered;
        EXPECT_EQ(Export(c, e.path, &rendered), 0);
        e.pixels = Packed(rendered, true);
        e.rgb = rendered.GetSamplesPerPixel() == 3;
        e.outputWidth = int32_t(exporter_->GetOutputRect().Width());
        e.outputHeight = int32_t(exporter_->GetOutputRect().Height());
        e.settingsText = !image_->GetCameraSettingsText().empty();
        return e;
    }

    // One run of each tool that takes many files, over every export (and the thumbnails and
    // previews cut out of the JPEG files).
    void ReadAll(const std::vector<Exported>& exports) {
        std::vector<std::string> all, jpegs, profiled, plainExiv2, smallJpegs, tiffFirstPages;
        for (const Exported& e : exports) {
            all.push_back(e.path);
            if (e.c.format == 0) tiffFirstPages.push_back(e.path + "[0]");
            if (e.c.format == 1) jpegs.push_back(e.path);
            if (!e.c.profileName.empty()) profiled.push_back(e.path);
            if (!TinyLastChunk(e.c)) plainExiv2.push_back(e.path);
        }
        exiftool_ = PerFile::ByHeading(
            ValidatorRunner::Run(With({"exiftool", "-a", "-G1", "-s", "-validate", "-warning", "-all:all"}, all)),
            "======== ", all);
        thumbnails_ = ValidatorRunner::Run(With({"exiftool", "-b", "-ThumbnailImage", "-w", "%d%f_thumb.jpg"}, jpegs));
        if (!profiled.empty())
            profiles_ = ValidatorRunner::Run(With({"exiftool", "-b", "-ICC_Profile", "-w", "%d%f.icc"}, profiled));
        for (const Exported& e : exports) {
            if (e.c.format != 1) continue;
            CutPreview(e);
            smallJpegs.push_back(e.Sibling("_thumb.jpg"));
            smallJpegs.push_back(e.Sibling("_preview.jpg"));
        }
        std::vector<std::string> identified = tiffFirstPages, identifiedNames;
        identified.insert(identified.end(), smallJpegs.begin(), smallJpegs.end());
        for (const std::string& name : identified) identifiedNames.push_back(name.substr(0, name.rfind('[')));
        identify_ = PerFile::ByLinePrefix(
            ValidatorRunner::Run(With({"identify", "-format", "%i %w %h %z\n"}, identified)), identifiedNames);
        std::vector<std::string> checked = jpegs;
        checked.insert(checked.end(), smallJpegs.begin(), smallJpegs.end());
        jpeginfo_ = PerFile::ByLinePrefix(ValidatorRunner::Run(With({"jpeginfo", "-c"}, checked)), checked);
        segments_ =
            PerFile::ByHeading(ValidatorRunner::Run(With({"exiv2", "-pS"}, jpegs)), "STRUCTURE OF JPEG FILE: ", jpegs);
        for (int i = 0; i < 2; ++i) {
            const char* print = i == 0 ? "-pa" : "-pi";
            exiv2_[i] = PerFile::ByLinePrefix(ValidatorRunner::Run(With({"exiv2", print}, plainExiv2)), plainExiv2);
        }
    }

    // exiftool's tags of the file, read in the same run as its validation: no error, and each
    // warning against the allow-list.
    std::string Exiftool(const std::string& path) {
        EXPECT_EQ(exiftool_.Run().exitCode, 0) << exiftool_.Run().err;
        const std::string tags = exiftool_[path];
        EXPECT_FALSE(tags.empty()) << "exiftool read nothing of " << path;
        for (const std::string& line : Lines(tags)) {
            if (line.find("[ExifTool]") != 0) continue;
            EXPECT_EQ(line.find("Error"), std::string::npos) << "exiftool: " << line;
            if (line.find(" Warning ") == std::string::npos) continue;
            EXPECT_TRUE(Allowed(line)) << "exiftool: " << line;
            EXPECT_EQ(line.find("loop"), std::string::npos) << line;
        }
        return tags;
    }

    void CheckTiff(const Exported& e) {
        const ExportCase& c = e.c;
        const std::string& path = e.path;
        const ToolResult info = ValidatorRunner::Run({"tiffinfo", "-D", path});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        ExpectOnlyAllowed(info.err, "tiffinfo");
        const ToolResult dump = ValidatorRunner::Run({"tiffdump", path});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;

        const auto file = ReadFile(path);
        TiffWalker walker(file);
        ASSERT_EQ(walker.Chain().size(), 2u);
        const uint32_t width = walker.Number(walker.Chain()[0], 256), height = walker.Number(walker.Chain()[0], 257);
        const int32_t bits = c.bytesPerSample * 8;
        EXPECT_EQ(identify_.Run().exitCode, 0) << identify_.Run().err;
        EXPECT_EQ(FirstFields(Fields(identify_, path), 3),
                  std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bits));

        if (!c.scaling) {
            const ToolResult pixels = ValidatorRunner::Run({"convert", path + "[0]", "-endian", "MSB", "-depth",
                                                            std::to_string(bits), e.rgb ? "rgb:-" : "gray:-"});
            EXPECT_EQ(pixels.exitCode, 0) << pixels.err;
            EXPECT_TRUE(std::vector<uint8_t>(pixels.out.begin(), pixels.out.end()) == e.pixels)
                << "convert's pixels differ from the rendering";
        }

        const std::string exif = Exiftool(path);
        EXPECT_EQ(Value(exif, "[ExifIFD]       ExifVersion"), "0221");
        EXPECT_EQ(Value(exif, "[IFD0]          Model"), "Talvo TLX Pro Zeta");
        // Pictures that fit are copied; larger ones letter-boxed into 160 x 120.
        const bool fits = width <= 160 && height <= 120;
        EXPECT_EQ(Value(exif, "[IFD1]          ImageWidth"), fits ? std::to_string(width) : "160");
        EXPECT_EQ(Value(exif, "[IFD1]          ImageHeight"), fits ? std::to_string(height) : "120");
        EXPECT_EQ(Value(exif, "[IFD0]          Copyright"), Value(exif, "[IPTC]          CopyrightNotice"));
        EXPECT_EQ(Value(exif, "[GPS]           GPSVersionID") != "<none>", c.gps);
        EXPECT_NE(Value(exif, "[ExifIFD]       ExposureTime"), "<none>") << "the source's exposure data";
        if (!c.profileName.empty()) CheckProfile(e, "tificc");
    }

    void CheckJpeg(const Exported& e) {
        const ExportCase& c = e.c;
        const std::string& path = e.path;
        EXPECT_EQ(jpeginfo_.Run().exitCode, 0) << jpeginfo_.Run().out << jpeginfo_.Run().err;
        EXPECT_NE(jpeginfo_[path].find(" OK"), std::string::npos) << jpeginfo_[path];

        const ToolResult dj = ValidatorRunner::Run({"djpeg", "-verbose", "-verbose", "-outfile", "/dev/null", path});
        EXPECT_EQ(dj.exitCode, 0) << dj.err;
        // Each kind's luminance table as the decoder reads it.
        JPEGQuantTables::Table table{};
        int32_t quality = 0;
        JPEGQuantTables::Choose(0, 0, c.qualityKind, table, quality);
        std::string firstRow = " ";
        for (int i = 0; i < 8; ++i) firstRow += std::to_string(table[size_t(i)]) + " ";
        std::string lastRow = " ";
        for (int i = 56; i < 64; ++i) lastRow += std::to_string(table[size_t(i)]) + " ";
        const std::string tables = Squeezed(dj.err + " ");
        // Kinds 1 and 2 store their tables as chosen; kind 0 stores table A halved.
        if (c.qualityKind != 0) {
            EXPECT_NE(tables.find(firstRow), std::string::npos) << firstRow;
            EXPECT_NE(tables.find(lastRow), std::string::npos) << lastRow;
        } else {
            EXPECT_NE(tables.find(" 2 2 2 2 2 2 2 3 "), std::string::npos);
            EXPECT_NE(tables.find(" 4 4 4 5 5 6 7 8 "), std::string::npos);
        }
        if (c.qualityKind == 2) {
            EXPECT_NE(tables.find(" 255 "), std::string::npos);
        }
        EXPECT_EQ(dj.err.find("marker 0xe0"), std::string::npos) << "no APP0";

        EXPECT_EQ(segments_.Run().exitCode, 0) << segments_.Run().err;
        const std::string segments = segments_[path];
        std::vector<std::string> order;
        for (const std::string& line : Lines(segments)) {
            const size_t at = line.find("0xff");
            if (at == std::string::npos) continue;
            std::istringstream fields(line.substr(at + 6));
            std::string name;
            fields >> name;
            if (order.empty() || order.back() != name) order.push_back(name);
        }
        std::vector<std::string> expected{"SOI", "APP1", "APP13"};
        if (e.settingsText) expected.push_back("APP5");
        if (!c.profileName.empty()) expected.push_back("APP2");
        for (const char* rest : {"APP4", "DQT", "SOF0", "DHT", "SOS"}) expected.push_back(rest);
        EXPECT_EQ(order, expected) << segments;
        if (c.iptcLength == 0) {
            // A fresh record holds only the copyright notice the export adds to it (25 bytes):
            // 64 + 12 + 25 and a pad byte, not its 4096-byte buffer.
            EXPECT_NE(segments.find("APP13 |     102"), std::string::npos) << segments;
        }

        const std::string exif = Exiftool(path);
        EXPECT_EQ(Value(exif, "[InteropIFD]    InteropIndex"), "R98 - DCF basic file (sRGB)");
        EXPECT_EQ(Value(exif, "[ExifIFD]       ExifVersion"), "0221");
        EXPECT_EQ(Value(exif, "[IFD1]          Compression"), "JPEG (old-style)");
        EXPECT_EQ(Value(exif, "[IFD0]          Model"), "Talvo TLX Pro Zeta");
        EXPECT_EQ(Value(exif, "[GPS]           GPSVersionID") != "<none>", c.gps);
        EXPECT_NE(Value(exif, "[ExifIFD]       ExposureTime"), "<none>") << "the source's exposure data";
        // exiftool shows the stored quality value plus 4.
        EXPECT_EQ(Value(exif, "[Photoshop]     PhotoshopQuality"),
                  std::to_string(JPEGSegments::QualityValue(c.qualityKind) + 4));
        // Per centimetre the resource holds 300 x 2.54 in its fixed point, which reads as 762.
        EXPECT_EQ(Value(exif, "[Photoshop]     XResolution"), c.resolutionUnit == 1 ? "762" : "300");
        EXPECT_EQ(Value(exif, "[Photoshop]     DisplayedUnitsX"), c.resolutionUnit == 1 ? "cm" : "inches");
        if (c.iptcLength != 0) {
            EXPECT_EQ(Value(exif, "[IPTC]          Caption-Abstract"), "abcde");
        }
        if (!c.profileName.empty()) {
            EXPECT_EQ(Value(exif, "[ICC_Profile]   ProfileDescription"), c.profileName);
        }

        EXPECT_EQ(thumbnails_.exitCode, 0) << thumbnails_.err;
        const std::string thumbPath = e.Sibling("_thumb.jpg");
        EXPECT_NE(jpeginfo_[thumbPath].find(" OK"), std::string::npos) << jpeginfo_[thumbPath];
        // As in a TIFF file: a picture that fits is copied, a larger one letter-boxed.
        const bool fits = e.outputWidth <= 160 && e.outputHeight <= 120;
        EXPECT_EQ(FirstFields(Fields(identify_, thumbPath), 2),
                  fits ? std::to_string(e.outputWidth) + " " + std::to_string(e.outputHeight) : "160 120");

        if (!c.profileName.empty()) CheckProfile(e, "jpgicc");

        const ToolResult decoded = ValidatorRunner::Run({"djpeg", "-pnm", path});
        ASSERT_EQ(decoded.exitCode, 0);
        // The PNM header: "P5|P6\nW H\n255\n".
        size_t at = 0;
        for (int newlines = 0; newlines < 3 && at < decoded.out.size(); ++at)
            if (decoded.out[at] == '\n') ++newlines;
        std::vector<uint8_t> pixels(decoded.out.begin() + long(at), decoded.out.end());
        if (!c.scaling && c.colour && c.colorMode != 2) {
            const double bound[3] = {30, 28, 18};
            EXPECT_GT(Psnr(pixels, e.pixels), bound[c.qualityKind]) << "quality kind " << c.qualityKind;
        }
    }

    // exiv2 reads the Exif, IPTC and ICC data without complaint; its ICC bytes are the engine's.
    void CheckWithExiv2(const Exported& e) {
        const ExportCase& c = e.c;
        const std::string& path = e.path;
        std::string printed[2];
        for (int i = 0; i < 2; ++i) {
            const char* print = i == 0 ? "-pa" : "-pi";
            if (!TinyLastChunk(c)) {
                EXPECT_EQ(exiv2_[i].Run().exitCode, 0) << print << ": " << exiv2_[i].Run().err;
                EXPECT_TRUE(exiv2_[i].Run().err.empty()) << print << ": " << exiv2_[i].Run().err;
                printed[i] = exiv2_[i][path];
                continue;
            }
            // exiv2 0.27 calls an APP2 whose profile chunk holds only a few bytes (the 64,001-byte
            // profile's third chunk holds one) a format error, though it reads the profile right;
            // every other reader takes it. Such a file is read on its own, so that the excuse
            // covers no other file.
            const ToolResult run = ValidatorRunner::Run({"exiv2", print, path});
            EXPECT_EQ(run.exitCode, 0) << print << ": " << run.err;
            const bool excused = run.err.find("JPEG format error, rc = 8") != std::string::npos;
            EXPECT_TRUE(run.err.empty() || excused) << print << ": " << run.err;
            printed[i] = run.out;
        }
        EXPECT_NE(printed[0].find("Exif.Photo.ExifVersion"), std::string::npos);
        if (c.iptcLength != 0) {
            EXPECT_NE(printed[1].find("Iptc.Application2.Caption"), std::string::npos) << printed[1];
        }
        if (!c.profileName.empty()) {
            const ToolResult icc = ValidatorRunner::Run({"exiv2", "-pC", path});
            EXPECT_EQ(icc.exitCode, 0) << icc.err;
            EXPECT_TRUE(std::vector<uint8_t>(icc.out.begin(), icc.out.end()) ==
                        ExportWriting::ProfileBytes(c.profileName))
                << "exiv2's profile differs";
        }
    }

    // The large preview cut out of APP4 by our own segment walker, for the tools to read.
    void CutPreview(const Exported& e) {
        const auto file = ReadFile(e.path);
        for (const Segment& s : JpegSegments(file)) {
            if (s.marker != 0xE4) continue;
            std::ofstream(e.Sibling("_preview.jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(&file[s.offset + 22]), std::streamsize(s.length - 20));
            return;
        }
    }

    // The preview is a JPEG of the size its segment states.
    void CheckPreview(const Exported& e) {
        const auto file = ReadFile(e.path);
        for (const Segment& s : JpegSegments(file)) {
            if (s.marker != 0xE4) continue;
            const std::string preview = e.Sibling("_preview.jpg");
            EXPECT_NE(jpeginfo_[preview].find(" OK"), std::string::npos) << jpeginfo_[preview];
            EXPECT_EQ(FirstFields(Fields(identify_, preview), 2),
                      std::to_string(Be16(file, s.offset + 16)) + " " + std::to_string(Be16(file, s.offset + 18)));
            return;
        }
        ADD_FAILURE() << "no APP4";
    }

    void CheckProfile(const Exported& e, const char* applier) {
        EXPECT_EQ(profiles_.exitCode, 0) << profiles_.err;
        const auto icc = ReadFile(e.Sibling(".icc"));
        EXPECT_TRUE(icc == ExportWriting::ProfileBytes(e.c.profileName)) << "the embedded profile differs";
        const std::string applied =
            folder_ / (std::string("applied.") + (std::string(applier) == "tificc" ? "tif" : "jpg"));
        const ToolResult apply = ValidatorRunner::Run({applier, "-e", e.path, applied});
        EXPECT_EQ(apply.exitCode, 0) << apply.out << apply.err;
    }

    static bool TinyLastChunk(const ExportCase& c) {
        if (c.profileName.empty()) return false;
        const uint64_t size = ExportWriting::ProfileBytes(c.profileName).size();
        return size % JPEGSegments::kIccChunk != 0 && size % JPEGSegments::kIccChunk < 8;
    }

    std::string profile64000_, profile64001_;
    PerFile exiftool_, identify_, jpeginfo_, segments_, exiv2_[2];
    ToolResult thumbnails_, profiles_;
};

TEST_F(ExportWritersValidatorTest, EveryExportPassesTheOutsideTools) {
    for (const char* tool :
         {"tiffinfo", "tiffdump", "identify", "convert", "exiftool", "jpeginfo", "djpeg", "exiv2", "tificc", "jpgicc"})
        TETHRIX_REQUIRE_VALIDATOR(tool);
    std::vector<ExportCase> cases;
    auto add = [&](const std::string& label, int32_t format, const std::function<void(ExportCase&)>& change) {
        ExportCase c;
        c.label = label;
        c.format = format;
        c.width = 300;
        c.height = 200;
        change(c);
        cases.push_back(c);
    };
    add("TIFF 8-bit RGB", 0, [](ExportCase&) {});
    add("TIFF 16-bit RGB with GPS", 0, [](ExportCase& c) {
        c.bytesPerSample = 2;
        c.gps = true;
    });
    add("TIFF 8-bit gray", 0, [](ExportCase& c) { c.colorMode = 2; });
    add("TIFF 16-bit gray of a monochrome body", 0, [](ExportCase& c) {
        c.bytesPerSample = 2;
        c.colour = false;
    });
    add("TIFF by percent, imprint", 0, [](ExportCase& c) {
        c.scaling = true;
        c.percent = 50;
        c.imprint = true;
    });
    add("TIFF fill 16-bit", 0, [](ExportCase& c) {
        c.scaling = true;
        c.scalingMode = 1;
        c.boxWidth = 100;
        c.boxHeight = 100;
        c.bytesPerSample = 2;
    });
    add("TIFF fit", 0, [](ExportCase& c) {
        c.scaling = true;
        c.scalingMode = 2;
        c.boxWidth = 150;
        c.boxHeight = 150;
    });
    add("TIFF fit and pad: margins", 0, [](ExportCase& c) {
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 200;
        c.boxHeight = 200;
    });
    add("TIFF fit and pad 16-bit side margins", 0, [](ExportCase& c) {
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 250;
        c.boxHeight = 100;
        c.bytesPerSample = 2;
    });
    add("TIFF odd IPTC, odd settings", 0, [](ExportCase& c) {
        c.iptcLength = 4097;
        c.settingsText = "Camera:  X\nWidth:  300\nHeight:  200!";
    });
    add("TIFF profile 64000", 0, [&](ExportCase& c) {
        c.colorMode = 0;
        c.profileName = profile64000_;
    });
    add("JPEG kind 0", 1, [](ExportCase&) {});
    add("JPEG kind 1 with GPS, per centimetre", 1, [](ExportCase& c) {
        c.qualityKind = 1;
        c.gps = true;
        c.resolutionUnit = 1;
    });
    add("JPEG kind 2", 1, [](ExportCase& c) { c.qualityKind = 2; });
    add("JPEG gray look", 1, [](ExportCase& c) { c.colorMode = 2; });
    add("JPEG monochrome body", 1, [](ExportCase& c) { c.colour = false; });
    add("JPEG gray through the gray profile", 1, [](ExportCase& c) {
        c.colorMode = 2;
        c.profileName = "Talvo Gray";
    });
    add("JPEG odd IPTC and settings", 1, [](ExportCase& c) {
        c.iptcLength = 4097;
        c.settingsText = "Camera:  X\nWidth:  300\nHeight:  200!";
    });
    add("JPEG even IPTC and settings", 1, [](ExportCase& c) {
        c.iptcLength = 4098;
        c.settingsText = "Camera:  X\nWidth:  300\nHeight:  200";
    });
    add("JPEG profile 64000", 1, [&](ExportCase& c) {
        c.colorMode = 0;
        c.profileName = profile64000_;
    });
    add("JPEG profile 64001", 1, [&](ExportCase& c) {
        c.colorMode = 0;
        c.profileName = profile64001_;
    });
    add("JPEG fit and pad, imprint", 1, [](ExportCase& c) {
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 200;
        c.boxHeight = 200;
        c.imprint = true;
    });
    add("JPEG by percent", 1, [](ExportCase& c) {
        c.scaling = true;
        c.percent = 150;
    });
    // Odd pictures padded into boxes (their margins once ran past the line), and a source
    // whose SubIFD lies past the bytes the Exif reader buffers.
    add("TIFF odd picture padded, far SubIFD", 0, [](ExportCase& c) {
        c.width = 101;
        c.height = 67;
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 64;
        c.boxHeight = 48;
        c.farSubIfd = true;
    });
    add("JPEG odd picture padded, far SubIFD", 1, [](ExportCase& c) {
        c.width = 159;
        c.height = 119;
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 100;
        c.boxHeight = 100;
        c.farSubIfd = true;
    });
    add("TIFF 17 x 16 padded into 300 x 300", 0, [](ExportCase& c) {
        c.width = 17;
        c.height = 16;
        c.scaling = true;
        c.scalingMode = 3;
        c.boxWidth = 300;
        c.boxHeight = 300;
    });
    std::vector<Exported> exports;
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.label);
        exports.push_back(ExportOne(c, int(exports.size())));
    }
    ASSERT_FALSE(HasFailure()) << "every case exports";
    ReadAll(exports);
    for (const Exported& e : exports) {
        SCOPED_TRACE(e.c.label);
        if (e.c.format == 0) {
            CheckTiff(e);
        } else {
            CheckJpeg(e);
            CheckPreview(e);
        }
        CheckWithExiv2(e);
    }
}

}  // namespace
