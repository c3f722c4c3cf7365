// The colour layer's profiles: loading, headers, tags, searching, the default database,
// error texts, buffer handles and the lifetime of handles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "platform/colour/TagBounds.h"
#include "platform/colour/Tcms.h"
#include "platform/colour/testing/TcmsTesting.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace {

using colourtest::ScratchFolder;
using iccgen::Sig;

class TcmsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Platform::cms::Initialize(&instance_, nullptr, nullptr), 0); }
    void TearDown() override {
        Platform::cms::testing::ClearFailures();
        Platform::cms::testing::ResetDefaultDatabase();
        if (instance_) Platform::cms::Terminate(&instance_);
    }
    Platform::cms::Handle Load(const std::string& path) {
        Platform::cms::Handle profile = 0;
        EXPECT_EQ(Platform::cms::LoadProfile(instance_, path.c_str(), nullptr, &profile), 0) << path;
        return profile;
    }
    Platform::cms::Handle instance_ = 0;
};

// --- loading ----------------------------------------------------------------------

struct BadFileCase {
    const char* label;
    std::function<std::string(const ScratchFolder&, std::vector<uint8_t>)> make;
    int32_t status;
};

TEST_F(TcmsTest, DamagedOrMissingFilesGiveTheirStatus) {
    ScratchFolder folder;
    const std::vector<uint8_t> good = iccgen::BuildProfile(colourtest::MatrixSpec("good.icc", "Good"));
    auto write = [](const ScratchFolder& f, const std::string& name, const std::vector<uint8_t>& bytes) {
        colourtest::WriteFile(f.File(name), bytes);
        return f.File(name);
    };
    const std::vector<BadFileCase> cases = {
        {"100 bytes",
         [&](auto& f, auto b) {
             b.resize(100);
             return write(f, "short.icc", b);
         },
         kTcmsNotAProfile},
        {"truncated",
         [&](auto& f, auto b) {
             b.resize(b.size() / 2);
             return write(f, "half.icc", b);
         },
         kTcmsNotAProfile},
        {"size field beyond the data",
         [&](auto& f, auto b) {
             b[0] = 0x01;
             return write(f, "big.icc", b);
         },
         kTcmsNotAProfile},
        {"size field under a header",
         [&](auto& f, auto b) {
             b[0] = b[1] = b[2] = 0;
             b[3] = 64;
             return write(f, "tiny.icc", b);
         },
         kTcmsNotAProfile},
        {"bad magic",
         [&](auto& f, auto b) {
             b[36] = 'x';
             return write(f, "magic.icc", b);
         },
         kTcmsNotAProfile},
        {"tag count beyond the data",
         [&](auto& f, auto b) {
             b[128] = b[129] = 0x7F;
             return write(f, "tags.icc", b);
         },
         kTcmsProfileRefused},
        {"empty path", [](auto&, auto) { return std::string(); }, kTcmsUnreadableFile},
        {"missing file", [](auto& f, auto) { return f.File("absent.icc"); }, kTcmsUnreadableFile},
        {"a folder", [](auto& f, auto) { return f.Path(); }, kTcmsUnreadableFile},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = c.make(folder, good);
        Platform::cms::Handle profile = 0;
        EXPECT_EQ(Platform::cms::LoadProfile(instance_, path.c_str(), nullptr, &profile), c.status);
        EXPECT_EQ(profile, 0u);
        std::vector<uint8_t> bytes = colourtest::ReadFile(path);
        if (!bytes.empty()) {
            EXPECT_EQ(Platform::cms::LoadProfileFromBuffer(instance_, bytes.data(), uint32_t(bytes.size()), &profile),
                      c.status);
        }
    }
}

TEST_F(TcmsTest, UnreadableFileKeepsTheSystemText) {
    if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop root";
    ScratchFolder folder;
    std::string path = folder.Write(colourtest::MatrixSpec("locked.icc", "Locked"));
    chmod(path.c_str(), 0);
    Platform::cms::Handle profile = 0;
    EXPECT_EQ(Platform::cms::LoadProfile(instance_, path.c_str(), nullptr, &profile), kTcmsUnreadableFile);
    char text[200];
    ASSERT_EQ(Platform::cms::GetErrorText(kTcmsUnreadableFile, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("Permission denied"), std::string::npos) << text;
}

TEST_F(TcmsTest, SavedBytesAreTheOriginalProfileWithoutTrailingData) {
    ScratchFolder folder;
    std::vector<uint8_t> bytes = iccgen::BuildProfile(colourtest::MatrixSpec("p.icc", "Kept"));
    std::vector<uint8_t> withTail = bytes;
    withTail.insert(withTail.end(), {1, 2, 3, 4, 5});
    colourtest::WriteFile(folder.File("p.icc"), withTail);
    Platform::cms::Handle profile = Load(folder.File("p.icc"));
    uint32_t size = 0;
    ASSERT_EQ(Platform::cms::GetProfileSize(profile, &size), 0);
    ASSERT_EQ(size, bytes.size());
    std::vector<uint8_t> saved(size);
    EXPECT_EQ(Platform::cms::SaveProfileToBuffer(profile, saved.data(), size - 1), kTcmsBufferTooSmall);
    ASSERT_EQ(Platform::cms::SaveProfileToBuffer(profile, saved.data(), size), 0);
    EXPECT_EQ(saved, bytes);
    Platform::cms::FreeProfile(&profile);
}

// --- headers ----------------------------------------------------------------------

TEST_F(TcmsTest, HeaderRecordAndBlockPlaceTheFieldsInHostOrder) {
    struct Case {
        const char* file;
        uint32_t deviceClass, data, pcs;
    };
    const Case cases[] = {{"TLXProductLook.icm", Sig("scnr"), Sig("RGB "), Sig("Lab ")},
                          {"TLXSepia2.icm", Sig("link"), Sig("RGB "), Sig("RGB ")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = colourtest::ColorFile(c.file);
        Platform::cms::Handle profile = Load(path);
        SpHeaderRecord record;
        ASSERT_EQ(Platform::cms::GetProfileHeader(profile, &record), 0);
        uint32_t word = 0;
        std::memcpy(&word, reinterpret_cast<uint8_t*>(&record) + 8, 4);
        EXPECT_EQ(word, c.deviceClass);
        std::memcpy(&word, reinterpret_cast<uint8_t*>(&record) + 12, 4);
        EXPECT_EQ(word, c.data);
        EXPECT_EQ(record.cmm, Sig("TCMS"));
        EXPECT_EQ(record.manufacturer, Sig("TRVA"));
        EXPECT_EQ(record.date[0], 2005);

        SpHeaderBlock block;
        SpLoadRecord load;
        std::memset(&load, 0xAB, sizeof load);
        ASSERT_EQ(Platform::cms::LoadHeaderBlock(path.c_str(), &load, &block), 0);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&block);
        uint32_t words[6];
        std::memcpy(words, raw, sizeof words);
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[3], c.deviceClass);
        EXPECT_EQ(words[4], c.data);
        EXPECT_EQ(words[5], c.pcs);
        EXPECT_EQ(load.bytes[0], 0);
        EXPECT_EQ(load.bytes[135], 0);
        Platform::cms::FreeProfile(&profile);
    }
}

TEST_F(TcmsTest, HeaderBlockRefusesShortAndForeignFiles) {
    ScratchFolder folder;
    std::vector<uint8_t> bytes = iccgen::BuildProfile(colourtest::MatrixSpec("p.icc", "P"));
    std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + 127);
    colourtest::WriteFile(folder.File("short.icc"), shortBytes);
    bytes[39] = '!';
    colourtest::WriteFile(folder.File("foreign.icc"), bytes);
    SpHeaderBlock block;
    EXPECT_EQ(Platform::cms::LoadHeaderBlock(folder.File("short.icc").c_str(), nullptr, &block), kTcmsNotAProfile);
    EXPECT_EQ(Platform::cms::LoadHeaderBlock(folder.File("foreign.icc").c_str(), nullptr, &block), kTcmsNotAProfile);
    EXPECT_EQ(Platform::cms::LoadHeaderBlock(folder.File("none.icc").c_str(), nullptr, &block), kTcmsUnreadableFile);
}

// --- tags -------------------------------------------------------------------------

TEST_F(TcmsTest, TagsGiveTextsNumbersOrTheirStatus) {
    ScratchFolder folder;
    iccgen::ProfileSpec v2 = colourtest::MatrixSpec("v2.icc", "  A   B  ");
    v2.t011 = 12;
    v2.t031 = "7";
    iccgen::ProfileSpec v4 = colourtest::MatrixSpec("v4.icc", "Multi Localized");
    v4.version = 4.3;
    iccgen::ProfileSpec none = colourtest::MatrixSpec("none.icc", "");
    none.description.reset();
    Platform::cms::Handle p2 = Load(folder.Write(v2));
    Platform::cms::Handle p4 = Load(folder.Write(v4));
    Platform::cms::Handle p0 = Load(folder.Write(none));

    struct Case {
        const char* label;
        Platform::cms::Handle profile;
        uint32_t signature;
        int32_t status;
        const char* text;  // null: a number
        uint32_t number;
    };
    const Case cases[] = {
        {"v2 desc", p2, Sig("desc"), 0, "  A   B  ", 0},
        {"v4 mluc desc", p4, Sig("desc"), 0, "Multi Localized", 0},
        {"T011 ui32", p2, Sig("T011"), 0, nullptr, 12},
        {"T031 text", p2, Sig("T031"), 0, "7", 0},
        {"absent T011", p4, Sig("T011"), kTcmsTagAbsent, nullptr, 0},
        {"absent desc", p0, Sig("desc"), kTcmsTagAbsent, nullptr, 0},
        {"XYZ type is not a private text or number", p2, Sig("wtpt"), kTcmsTagTypeUnsupported, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        uint16_t present = 9;
        ASSERT_EQ(Platform::cms::TagExists(c.profile, c.signature, &present), 0);
        EXPECT_EQ(present, c.status == kTcmsTagAbsent ? 0 : 1);
        SpTagRecord tag;
        ASSERT_EQ(Platform::cms::GetTag(c.profile, c.signature, &tag), c.status);
        if (c.status != 0) continue;
        EXPECT_EQ(tag.signature, c.signature);
        if (c.text) {
            EXPECT_STREQ(tag.value.text, c.text);
        } else {
            EXPECT_EQ(tag.value.number, c.number);
        }
        EXPECT_EQ(Platform::cms::FreeTag(&tag), 0);
        EXPECT_EQ(tag.value.number, 0u);
    }
    for (Platform::cms::Handle* p : {&p2, &p4, &p0}) Platform::cms::FreeProfile(p);
}

TEST(TcmsTagDecoder, HostileLengthsAndCountsAreRefused) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int32_t status;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"desc count beyond the tag",
         {'d', 'e', 's', 'c', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0, 'A'},
         kTcmsTagTypeUnsupported,
         ""},
        {"desc count in bounds", {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 2, 'O', 'K', 'x'}, 0, "OK"},
        {"mluc offset beyond the tag",
         {'m', 'l', 'u', 'c', 0,   0,   0, 0, 0, 0, 0,    1,    0,    0,
          0,   12,  'e', 'n', 'U', 'S', 0, 0, 0, 2, 0x7F, 0xFF, 0xFF, 0xFF},
         kTcmsTagTypeUnsupported,
         ""},
        {"mluc in bounds",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1,  0, 0,   0,    12,
          'e', 'n', 'U', 'S', 0, 0, 0, 4, 0, 0, 0, 28, 0, 'H', 0x20, 0xAC},
         0,
         "H?"},
        {"text without NUL", {'t', 'e', 'x', 't', 0, 0, 0, 0, 'a', 'b'}, 0, "ab"},
        {"ui32 without a value", {'u', 'i', '3', '2', 0, 0, 0, 0, 1}, kTcmsTagTypeUnsupported, ""},
        {"ui16 without a value", {'u', 'i', '1', '6', 0, 0, 0, 0, 1}, kTcmsTagTypeUnsupported, ""},
        {"ui08 without a value", {'u', 'i', '0', '8', 0, 0, 0, 0}, kTcmsTagTypeUnsupported, ""},
        {"desc without its count", {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0}, kTcmsTagTypeUnsupported, ""},
        {"mluc without its record size",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         kTcmsTagTypeUnsupported,
         ""},
        {"mluc record table beyond the tag",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 12, 'e', 'n', 'U', 'S', 0, 0, 0, 2},
         kTcmsTagTypeUnsupported,
         ""},
        {"mluc records smaller than one record",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 'e', 'n', 'U', 'S', 0, 0, 0, 2, 0, 0, 0, 28},
         kTcmsTagTypeUnsupported,
         ""},
        {"mluc text running past the tag",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1,  0, 0,   0, 12,
          'e', 'n', 'U', 'S', 0, 0, 0, 6, 0, 0, 0, 28, 0, 'H', 0, 'i'},
         kTcmsTagTypeUnsupported,
         ""},
        {"mluc text of odd length",
         {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 1,  0, 0,   0, 12,
          'e', 'n', 'U', 'S', 0, 0, 0, 3, 0, 0, 0, 28, 0, 'H', 0},
         0,
         "H"},
        {"mluc without records", {'m', 'l', 'u', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12}, 0, ""},
        {"an XYZ type", {'X', 'Y', 'Z', ' ', 0, 0, 0, 0, 0, 0, 0, 1}, kTcmsTagTypeUnsupported, ""},
        {"under 8 bytes", {'t', 'e', 'x'}, kTcmsTagTypeUnsupported, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Platform::cms::DecodedTag tag;
        ASSERT_EQ(Platform::cms::DecodeRawTag(c.bytes.data(), c.bytes.size(), &tag), c.status);
        if (c.status == 0) {
            EXPECT_EQ(tag.text, c.text);
        }
    }
}

// A private tag whose directory entry runs past the end of the profile is never read beyond it.
TEST_F(TcmsTest, PrivateTagsOutsideTheProfileAreNotRead) {
    iccgen::ProfileSpec recipe = colourtest::MatrixSpec("tagged.icc", "Tagged");
    recipe.t031 = "42";
    recipe.t011 = 11;
    const std::vector<uint8_t> good = iccgen::BuildProfile(recipe);
    auto entryOf = [&](uint32_t signature) -> size_t {
        const uint32_t count = colourtest::BigEndian32(good, 128);
        for (size_t i = 0; i < count; ++i) {
            if (colourtest::BigEndian32(good, 132 + 12 * i) == signature) return 132 + 12 * i;
        }
        return 0;
    };
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    struct Case {
        const char* label;
        uint32_t signature;
        size_t field;  // 4 offset, 8 size
        uint32_t value;
    };
    const Case cases[] = {
        {"T031 size past the end", Sig("T031"), 8, 0x7FFFFFF0u},
        {"T031 offset past the end", Sig("T031"), 4, 0xFFFFFF00u},
        {"T011 offset and size wrapping round", Sig("T011"), 4, 0xFFFFFFF8u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t entry = entryOf(c.signature);
        ASSERT_NE(entry, 0u);
        std::vector<uint8_t> bytes = good;
        put(bytes, entry + c.field, c.value);
        Platform::cms::Handle profile = 0;
        ASSERT_EQ(Platform::cms::LoadProfileFromBuffer(instance_, bytes.data(), uint32_t(bytes.size()), &profile), 0);
        uint16_t present = 0;
        ASSERT_EQ(Platform::cms::TagExists(profile, c.signature, &present), 0);
        SpTagRecord tag{};
        const int32_t status = Platform::cms::GetTag(profile, c.signature, &tag);
        if (present) {
            EXPECT_NE(status, 0);
        } else {
            EXPECT_EQ(status, kTcmsTagAbsent);
        }
        if (status == 0) Platform::cms::FreeTag(&tag);
        // The other tags of the profile still read.
        SpTagRecord description{};
        ASSERT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &description), 0);
        EXPECT_STREQ(description.value.text, "Tagged");
        Platform::cms::FreeTag(&description);
        Platform::cms::FreeProfile(&profile);
    }
}

// A tag whose counts claim more than its bytes never reaches lcms2, which would allocate what
// they claim before it finds the bytes missing (a description of 33554432 records in 54 bytes
// cost it 400 MB and many seconds): the description is refused with words that name the tag
// and its count, and the profile serves no transform, whichever tag it is. What lcms2 is
// asked for at once stays small on every road, and a sound profile reads and serves.
TEST_F(TcmsTest, ATagWhoseCountsPassItsBytesNeverReachesTheLibrary) {
    auto tagAt = [](const std::vector<uint8_t>& bytes, uint32_t signature) -> size_t {
        const uint32_t count = colourtest::BigEndian32(bytes, 128);
        for (size_t i = 0; i < count; ++i) {
            if (colourtest::BigEndian32(bytes, 132 + 12 * i) == signature)
                return colourtest::BigEndian32(bytes, 132 + 12 * i + 4);
        }
        ADD_FAILURE() << "no tag " << signature;
        return 0;
    };
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    iccgen::ProfileSpec v4 = colourtest::MatrixSpec("v4.icc", "Sound");
    v4.version = 4.3;
    iccgen::ProfileSpec sampled = colourtest::MatrixSpec("sampled.icc", "Sampled");
    sampled.matrix.srgbCurve = true;
    const iccgen::ProfileSpec table = colourtest::KindSpec("table.icc", iccgen::Construction::kLookInput, 2.1);
    struct Case {
        const char* label;
        iccgen::ProfileSpec recipe;
        uint32_t tag;  // 0: left sound
        uint32_t type;
        std::function<void(std::vector<uint8_t>&, size_t)> spoil;
        int32_t description, transform;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"sound", v4, 0, 0, nullptr, 0, 0, ""},
        {"a description of 33554432 records", v4, Sig("desc"), Sig("mluc"),
         [&](auto& b, size_t at) { put(b, at + 8, 0x02000000); }, kTcmsTagTypeUnsupported, kTcmsTransformRefused,
         "the tag 'desc' of type 'mluc': 33554432 records of 12 bytes need 402653184 bytes"},
        {"a v2 description of two billion characters", colourtest::MatrixSpec("v2.icc", "Sound"), Sig("desc"),
         Sig("desc"), [&](auto& b, size_t at) { put(b, at + 8, 0x7FFFFFF0); }, kTcmsTagTypeUnsupported,
         kTcmsTransformRefused, "2147483632 ASCII characters need"},
        {"a curve of two billion entries", sampled, Sig("rTRC"), Sig("curv"),
         [&](auto& b, size_t at) { put(b, at + 8, 0x7FFFFFFF); }, 0, kTcmsTransformRefused,
         "the tag 'rTRC' of type 'curv': its entries need 4294967306 bytes"},
        {"a colour table of 255 points a side", table, Sig("A2B0"), Sig("mft2"),
         [&](auto& b, size_t at) { b[at + 10] = 255; }, 0, kTcmsTransformRefused,
         "the tag 'A2B0' of type 'mft2': its tables need"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> bytes = iccgen::BuildProfile(c.recipe);
        if (c.tag != 0) {
            const size_t at = tagAt(bytes, c.tag);
            ASSERT_EQ(colourtest::BigEndian32(bytes, at), c.type);
            c.spoil(bytes, at);
        }
        Platform::cms::Handle instance = 0, profile = 0, step = 0, combined = 0;
        ASSERT_EQ(Platform::cms::Initialize(&instance, nullptr, nullptr), 0);
        ASSERT_EQ(Platform::cms::LoadProfileFromBuffer(instance, bytes.data(), uint32_t(bytes.size()), &profile), 0);
        SpTagRecord tag{};
        EXPECT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &tag), c.description);
        if (c.description == 0) {
            EXPECT_STREQ(tag.value.text, c.recipe.description->c_str());
            Platform::cms::FreeTag(&tag);
        }
        char text[300] = {};
        if (c.description != 0) {
            ASSERT_EQ(Platform::cms::GetErrorText(c.description, text, sizeof text), 0);
            EXPECT_NE(std::string(text).find(c.said), std::string::npos) << text;
        }
        EXPECT_EQ(Platform::cms::GetTransform(profile, 0, 1, &step), c.transform);
        if (c.transform == 0) {
            int32_t failIndex = -1;
            EXPECT_EQ(Platform::cms::CombineTransforms(1, &step, &combined, &failIndex, nullptr, nullptr), 0);
            Platform::cms::FreeTransform(&combined);
            Platform::cms::FreeTransform(&step);
        } else {
            ASSERT_EQ(Platform::cms::GetErrorText(c.transform, text, sizeof text), 0);
            EXPECT_NE(std::string(text).find(c.said), std::string::npos) << text;
        }
        EXPECT_LT(Platform::cms::testing::LargestLibraryRequest(instance), 4u << 20);
        Platform::cms::FreeProfile(&profile);
        Platform::cms::Terminate(&instance);
    }
}

// The counts of each type that lcms2 sizes its allocations by, whole and claiming more than
// their tag holds, down to the curves, segments and tables inside a tag.
TEST(TcmsTagBounds, EveryCountIsCheckedAgainstItsTag) {
    struct Tag {
        std::vector<uint8_t> bytes;
        Tag& Word(uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (24 - 8 * i)));
            return *this;
        }
        Tag& Half(uint16_t v) { return Byte(uint8_t(v >> 8)).Byte(uint8_t(v)); }
        Tag& Byte(uint8_t v) {
            bytes.push_back(v);
            return *this;
        }
        Tag& Zeros(size_t n) {
            bytes.insert(bytes.end(), n, 0);
            return *this;
        }
    };
    // lutAtoB or lutBtoA of three inputs and outputs with a colour table of `side` points a
    // side (8 of them in the bytes) at 32, and nothing else; or with its A curves at 32 when
    // `curves`, the second of them claiming a billion entries.
    auto lutAB = [](uint32_t type, uint8_t side, bool curves) {
        Tag t;
        t.Word(type).Word(0).Byte(3).Byte(3).Half(0);
        t.Word(0).Word(0).Word(0).Word(curves ? 0 : 32).Word(curves ? 32 : 0);
        if (curves) return t.Word(Sig("curv")).Word(0).Word(0).Word(Sig("curv")).Word(0).Word(0x40000000).bytes;
        t.Byte(side).Byte(side).Byte(side).Zeros(13).Byte(2).Zeros(3);
        return t.Zeros(8 * 3 * 2).bytes;
    };
    // A multi-process element table of one element at 24 of `element` bytes.
    auto mpet = [](const std::vector<uint8_t>& element, uint32_t elements = 1) {
        Tag t;
        t.Word(Sig("mpet")).Word(0).Half(3).Half(3).Word(elements).Word(24).Word(uint32_t(element.size()));
        t.bytes.insert(t.bytes.end(), element.begin(), element.end());
        return t.bytes;
    };
    // A curve set of one curve whose only segment holds `samples` samples (4 in the bytes).
    auto sampledCurveSet = [](uint32_t samples) {
        Tag t;
        t.Word(Sig("cvst")).Word(0).Half(1).Half(1).Word(20).Word(12 + 12 + 16);
        t.Word(Sig("curf")).Word(0).Half(1).Half(0).Word(Sig("samf")).Word(0).Word(samples).Zeros(16);
        return t.bytes;
    };
    auto table = [](uint8_t side) {
        Tag t;
        t.Word(Sig("clut")).Word(0).Half(3).Half(3).Byte(side).Byte(side).Byte(side).Zeros(13);
        return t.Zeros(8 * 3 * 4).bytes;
    };
    auto description = [](uint32_t unicode, uint8_t script) {
        Tag t;
        t.Word(Sig("desc")).Word(0).Word(2).Byte('A').Byte(0).Word(0).Word(unicode).Half(0x41);
        return t.Half(0).Byte(script).Zeros(67).bytes;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string said;  // empty: the counts fit
    };
    const std::vector<Case> cases = {
        {"a colour table of 2 points a side", lutAB(Sig("mAB "), 2, false), ""},
        {"a colour table of 255 points a side", lutAB(Sig("mBA "), 255, false),
         "its colour table need 99488250 bytes from byte 52 of the 100 it holds"},
        {"a curve of a billion entries in a curve set", lutAB(Sig("mBA "), 0, true),
         "curve 2 of a set need 2147483660 bytes from byte 44"},
        {"a colour table of 2 points a side in an 8-bit lut",
         Tag().Word(Sig("mft1")).Word(0).Byte(1).Byte(1).Byte(2).Zeros(37).Zeros(256 + 2 + 256).bytes, ""},
        {"a sampled segment of 4 samples", mpet(sampledCurveSet(4)), ""},
        {"a sampled segment of a billion samples", mpet(sampledCurveSet(1u << 30)),
         "element 1: segment 1 need 4294967308 bytes"},
        {"a table of 1000 elements", mpet(sampledCurveSet(4), 1000), "1000 element positions need 8000 bytes"},
        {"an element outside the tag", mpet(sampledCurveSet(4), 2), "element 2 of 0 bytes at byte 1668707188 passes"},
        {"a float colour table of 2 points a side", mpet(table(2)), ""},
        {"a float colour table of 200 points a side", mpet(table(200)), "element 1: its colour table need"},
        {"a parametric curve cut", Tag().Word(Sig("para")).Word(0).Half(4).Half(0).Zeros(20).bytes,
         "its entries need 40 bytes from byte 0 of the 32 it holds"},
        {"a description whole", description(1, 0), ""},
        {"a description of a billion Unicode characters", description(1u << 30, 0), "1073741824 Unicode characters"},
        {"a description of 200 ScriptCode characters", description(1, 200), "200 ScriptCode characters pass the 67"},
        {"a type without counts", Tag().Word(Sig("XYZ ")).Word(0).Zeros(12).bytes, ""},
        {"too short to hold a count", Tag().Word(Sig("mluc")).Word(0).Word(0x7FFFFFFF).bytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        EXPECT_EQ(Platform::cms::TagBounds::CountsFit(c.bytes.data(), c.bytes.size(), &why), c.said.empty());
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        if (c.said.empty()) {
            EXPECT_EQ(why, "");
        }
    }
}

// --- search and the default database ---------------------------------------------

class TcmsSearchTest : public TcmsTest {
protected:
    std::vector<std::string> Search(const std::vector<std::string>& folders, std::vector<SpSearchCriterion> criteria,
                                    int32_t capacity, int32_t* status) {
        std::vector<std::vector<char>> buffers;
        std::vector<SpDirectoryRecord> records(folders.size());
        for (size_t i = 0; i < folders.size(); ++i) {
            buffers.emplace_back(kSpFolderBufferSize, '\0');
            std::strncpy(buffers.back().data(), folders[i].c_str(), kSpFolderBufferSize - 1);
            records[i].folder = buffers.back().data();
        }
        SpDatabaseList list{int32_t(records.size()), records.data()};
        SpSearchArgument argument{int32_t(criteria.size()), criteria.data(), 20};
        std::vector<Platform::cms::Handle> results(size_t(capacity) + 1, 0);
        int32_t found = 0;
        *status = Platform::cms::SearchProfiles(instance_, &list, &argument, results.data(), capacity, &found);
        std::vector<std::string> names;
        for (int32_t i = 0; i < found; ++i) {
            SpTagRecord tag;
            EXPECT_EQ(Platform::cms::GetTag(results[size_t(i)], Sig("desc"), &tag), 0);
            names.push_back(tag.value.text);
            Platform::cms::FreeTag(&tag);
            Platform::cms::FreeProfile(&results[size_t(i)]);
        }
        return names;
    }
};

TEST_F(TcmsSearchTest, CriteriaMatchTheRawHeaderInFolderThenNameOrder) {
    ScratchFolder first, second;
    auto look = [](const char* file, const char* text) {
        iccgen::ProfileSpec recipe = colourtest::KindSpec(file, iccgen::Construction::kLookInput);
        recipe.description = text;
        return recipe;
    };
    first.Write(look("b.ICM", "first b"));
    first.Write(look("a.icc", "first a"));
    first.Write(colourtest::MatrixSpec("c.icc", "first monitor"));
    colourtest::WriteFile(first.File("d.icc"), {1, 2, 3});
    colourtest::WriteFile(first.File("e.txt"), iccgen::BuildProfile(look("e.txt", "not a profile name")));
    second.Write(look("a.icm", "second a"));

    const std::vector<SpSearchCriterion> looks = {{kSpSearchDeviceClass, Sig("scnr"), {}},
                                                  {kSpSearchManufacturer, Sig("TRVA"), {}},
                                                  {kSpSearchConnectionSpace, Sig("Lab "), {}},
                                                  {kSpSearchDataSpace, Sig("RGB "), {}},
                                                  {kSpSearchPreferredCmm, Sig("TCMS"), {}}};
    int32_t status = -1;
    EXPECT_EQ(Search({first.Path(), second.Path()}, looks, 400, &status),
              (std::vector<std::string>{"first a", "first b", "second a"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Search({first.Path(), second.Path()}, looks, 2, &status),
              (std::vector<std::string>{"first a", "first b"}));
    EXPECT_EQ(Search({first.Path()}, {{kSpSearchDeviceClass, Sig("mntr"), {}}}, 400, &status),
              (std::vector<std::string>{"first monitor"}));
    // A folder that does not exist (or is a file) yields nothing and stops no search.
    EXPECT_EQ(Search({first.File("absent"), first.File("c.icc"), second.Path()}, looks, 400, &status),
              (std::vector<std::string>{"second a"}));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Search({first.Path()}, {{5, Sig("mntr"), {}}}, 400, &status).empty());
    EXPECT_EQ(status, kTcmsUnknownCriterion);
}

TEST_F(TcmsSearchTest, TheProgramTreeHoldsExactlyTheLooks) {
    const std::vector<SpSearchCriterion> inputLooks = {{kSpSearchDeviceClass, Sig("scnr"), {}},
                                                       {kSpSearchManufacturer, Sig("TRVA"), {}},
                                                       {kSpSearchConnectionSpace, Sig("Lab "), {}},
                                                       {kSpSearchDataSpace, Sig("RGB "), {}},
                                                       {kSpSearchPreferredCmm, Sig("TCMS"), {}}};
    std::vector<SpSearchCriterion> linkLooks = inputLooks;
    linkLooks[0].signature = Sig("link");
    linkLooks[2].signature = Sig("RGB ");
    int32_t status = -1;
    EXPECT_EQ(Search({colourtest::ColorFolder()}, inputLooks, 400, &status).size(), 16u);
    EXPECT_EQ(Search({colourtest::ColorFolder()}, linkLooks, 400, &status),
              (std::vector<std::string>{"Talvo TLX High Contrast", "Talvo TLX Sepia2"}));
}

TEST(TcmsDefaultDatabase, FolderNoneStatusAndLongNames) {
    std::vector<char> buffer(kSpFolderBufferSize, 'x');
    SpDirectoryRecord record{};
    record.folder = buffer.data();
    Platform::cms::testing::SetDefaultDatabase("/some/colour");
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), 0);
    EXPECT_STREQ(buffer.data(), "/some/colour");
    Platform::cms::testing::SetDefaultDatabase(std::string(255, 'f'));
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), kTcmsFolderTooLong);
    Platform::cms::testing::SetDefaultDatabase(std::string(254, 'f'));
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), 0);
    EXPECT_EQ(std::strlen(buffer.data()), 254u);
    Platform::cms::testing::SetDefaultDatabaseNone();
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), kTcmsNoDefaultDatabase);
    Platform::cms::testing::SetDefaultDatabaseStatus(3003);
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), 3003);
    Platform::cms::testing::ResetDefaultDatabase();
    EXPECT_EQ(Platform::cms::GetDefaultDatabase(1, 255, &record), 0);
    EXPECT_EQ(std::string(buffer.data()), colourtest::ColorFolder());
}

// --- error texts and buffers ------------------------------------------------------

TEST(TcmsErrorText, EveryStatusHasATextThatIsTruncatedSafely) {
    char text[64];
    for (int32_t status = 3001; status <= 3015; ++status) {
        ASSERT_EQ(Platform::cms::GetErrorText(status, text, sizeof text), 0);
        EXPECT_GT(std::strlen(text), 5u) << status;
        EXPECT_EQ(std::string(text).find("Unknown status"), std::string::npos) << status;
    }
    char small[6];
    std::memset(small, '#', sizeof small);
    ASSERT_EQ(Platform::cms::GetErrorText(kTcmsBadArgument, small, sizeof small), 0);
    EXPECT_STREQ(small, "Bad a");
    EXPECT_EQ(Platform::cms::GetErrorText(kTcmsBadArgument, small, 0), kTcmsBadArgument);
    EXPECT_EQ(Platform::cms::GetErrorText(kTcmsBadArgument, nullptr, 10), kTcmsBadArgument);
}

TEST(TcmsBuffers, HandlesLockUnlockAndFree) {
    uint32_t a = Platform::cms::AllocBuffer(16);
    uint32_t b = Platform::cms::AllocBuffer(16);
    ASSERT_NE(a, 0u);
    EXPECT_GT(b, a);
    auto* p = static_cast<uint8_t*>(Platform::cms::LockBuffer(a));
    ASSERT_NE(p, nullptr);
    p[15] = 7;
    EXPECT_EQ(Platform::cms::LockBuffer(a), p);
    EXPECT_EQ(Platform::cms::UnlockBuffer(a), 1);
    EXPECT_EQ(Platform::cms::UnlockBuffer(a), 0);
    EXPECT_EQ(Platform::cms::FreeBuffer(a), 0);
    EXPECT_EQ(Platform::cms::LockBuffer(a), nullptr);
    EXPECT_EQ(Platform::cms::FreeBuffer(a), int32_t(a));
    EXPECT_EQ(Platform::cms::FreeBuffer(b), 0);
}

// --- handles ----------------------------------------------------------------------

TEST(TcmsHandles, ObjectsOutliveTheirInstanceAndIdsAreNeverReused) {
    const int32_t before = Platform::cms::testing::LiveObjectCount();
    Platform::cms::Handle instance = 0;
    ASSERT_EQ(Platform::cms::Initialize(&instance, nullptr, nullptr), 0);
    Platform::cms::Handle profile = 0, step = 0;
    ASSERT_EQ(Platform::cms::LoadProfile(instance, colourtest::ColorFile("TALVO_sRGB.icm").c_str(), nullptr, &profile),
              0);
    ASSERT_EQ(Platform::cms::GetTransform(profile, 0, 1, &step), 0);
    ASSERT_EQ(Platform::cms::FreeProfile(&profile), 0);
    EXPECT_EQ(profile, 0u);
    const Platform::cms::Handle oldInstance = instance;
    ASSERT_EQ(Platform::cms::Terminate(&instance), 0);
    EXPECT_EQ(instance, 0u);

    // The step still works after its profile and instance were released.
    uint8_t rgb[3] = {200, 100, 50};
    uint16_t xyz[3] = {};
    ColorPixelLayout in{kColorSample8, 1, 1, 3, 3, 3, {rgb, rgb + 1, rgb + 2}};
    ColorPixelLayout out{
        kColorSample16,
        1,
        1,
        6,
        6,
        3,
        {reinterpret_cast<uint8_t*>(xyz), reinterpret_cast<uint8_t*>(xyz + 1), reinterpret_cast<uint8_t*>(xyz + 2)}};
    EXPECT_EQ(Platform::cms::Evaluate(step, &in, &out, nullptr, nullptr), 0);
    EXPECT_GT(xyz[1], 0);

    Platform::cms::Handle stale = oldInstance;
    Platform::cms::Handle loaded = 0;
    EXPECT_EQ(Platform::cms::LoadProfile(stale, colourtest::ColorFile("TALVO_sRGB.icm").c_str(), nullptr, &loaded),
              kTcmsUnknownHandle);
    EXPECT_EQ(Platform::cms::Terminate(&stale), kTcmsUnknownHandle);
    Platform::cms::Handle foreign = step;  // a transform is not a profile
    EXPECT_EQ(Platform::cms::FreeProfile(&foreign), kTcmsUnknownHandle);
    int32_t inputs = 0, outputs = 0;
    EXPECT_EQ(Platform::cms::GetTransformChannels(oldInstance, &inputs, &outputs), kTcmsUnknownHandle);

    Platform::cms::Handle again = 0;
    ASSERT_EQ(Platform::cms::Initialize(&again, nullptr, nullptr), 0);
    EXPECT_GT(again, step);
    EXPECT_EQ(Platform::cms::Initialize(&instance, &again, nullptr), kTcmsBadArgument);
    ASSERT_EQ(Platform::cms::FreeTransform(&step), 0);
    EXPECT_EQ(Platform::cms::FreeTransform(&step), kTcmsUnknownHandle);
    Platform::cms::Terminate(&again);
    EXPECT_EQ(Platform::cms::testing::LiveObjectCount(), before);
}

// A handle of another kind, a freed one, one never handed out and 0 are refused by every call
// that takes a handle; nothing is touched and nothing is freed.
TEST_F(TcmsTest, EveryCallRefusesAHandleOfAnotherKind) {
    Platform::cms::Handle profile = Load(colourtest::ColorFile("TALVO_sRGB.icm"));
    Platform::cms::Handle step = 0, freedProfile = Load(colourtest::ColorFile("TLXRGB.icm"));
    ASSERT_EQ(Platform::cms::GetTransform(profile, 1, 1, &step), 0);
    ASSERT_EQ(Platform::cms::FreeProfile(&freedProfile), 0);
    const std::vector<uint8_t> bytes = colourtest::ReadFile(colourtest::ColorFile("TALVO_sRGB.icm"));
    struct Wrong {
        const char* label;
        Platform::cms::Handle handle;
    };
    const Platform::cms::Handle notProfiles[] = {0, instance_, step, 0x7FFFFFF0u};
    const Platform::cms::Handle notTransforms[] = {0, instance_, profile, 0x7FFFFFF0u};
    const Platform::cms::Handle notInstances[] = {0, profile, step, 0x7FFFFFF0u};
    uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    ColorPixelLayout layout{kColorSample8, 1, 1, 3, 3, 3, {pixels, pixels + 1, pixels + 2}};
    SpSearchCriterion criterion{kSpSearchDeviceClass, Sig("mntr"), {}};
    SpSearchArgument search{1, &criterion, 20};
    std::vector<char> folder(kSpFolderBufferSize, 0);
    std::snprintf(folder.data(), folder.size(), "%s", colourtest::ColorFolder().c_str());
    SpDirectoryRecord record{};
    record.folder = folder.data();
    SpDatabaseList database{1, &record};
    for (Platform::cms::Handle wrong : notProfiles) {
        SCOPED_TRACE(wrong);
        uint32_t size = 0;
        uint16_t present = 7;
        SpHeaderRecord header{};
        SpTagRecord tag{};
        std::vector<uint8_t> buffer(bytes.size());
        Platform::cms::Handle out = 0, copy = wrong;
        EXPECT_EQ(Platform::cms::GetProfileSize(wrong, &size), kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::SaveProfileToBuffer(wrong, buffer.data(), uint32_t(buffer.size())),
                  kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::GetProfileHeader(wrong, &header), kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::TagExists(wrong, Sig("desc"), &present), kTcmsUnknownHandle);
        EXPECT_EQ(present, 7);
        EXPECT_EQ(Platform::cms::GetTag(wrong, Sig("desc"), &tag), kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::GetTransform(wrong, 1, 1, &out), kTcmsUnknownHandle);
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(Platform::cms::FreeProfile(&copy), kTcmsUnknownHandle);
        EXPECT_EQ(copy, wrong);
    }
    for (Platform::cms::Handle wrong : notTransforms) {
        SCOPED_TRACE(wrong);
        int32_t inputs = -1, outputs = -1, failIndex = -1;
        Platform::cms::Handle parts[2] = {step, wrong};
        Platform::cms::Handle combined = 0, copy = wrong;
        EXPECT_EQ(Platform::cms::GetTransformChannels(wrong, &inputs, &outputs), kTcmsUnknownHandle);
        EXPECT_EQ(inputs, -1);
        EXPECT_EQ(Platform::cms::CombineTransforms(2, parts, &combined, &failIndex, nullptr, nullptr),
                  kTcmsUnknownHandle);
        EXPECT_EQ(combined, 0u);
        EXPECT_EQ(Platform::cms::Evaluate(wrong, &layout, &layout, nullptr, nullptr), kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::FreeTransform(&copy), kTcmsUnknownHandle);
        EXPECT_EQ(copy, wrong);
    }
    for (Platform::cms::Handle wrong : notInstances) {
        SCOPED_TRACE(wrong);
        Platform::cms::Handle out = 0, copy = wrong;
        Platform::cms::Handle found[4] = {};
        int32_t count = -1;
        EXPECT_EQ(Platform::cms::LoadProfile(wrong, colourtest::ColorFile("TALVO_sRGB.icm").c_str(), nullptr, &out),
                  kTcmsUnknownHandle);
        EXPECT_EQ(Platform::cms::LoadProfileFromBuffer(wrong, bytes.data(), uint32_t(bytes.size()), &out),
                  kTcmsUnknownHandle);
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(Platform::cms::SearchProfiles(wrong, &database, &search, found, 4, &count), kTcmsUnknownHandle);
        EXPECT_EQ(found[0], 0u);
        EXPECT_EQ(Platform::cms::Terminate(&copy), kTcmsUnknownHandle);
        EXPECT_EQ(copy, wrong);
    }
    // The freed profile is gone for good; the live ones still work.
    uint32_t size = 0;
    EXPECT_EQ(Platform::cms::GetProfileSize(freedProfile, &size), kTcmsUnknownHandle);
    EXPECT_EQ(Platform::cms::GetProfileSize(profile, &size), 0);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(Platform::cms::Evaluate(step, &layout, &layout, nullptr, nullptr), kTcmsOk);
    Platform::cms::FreeTransform(&step);
    Platform::cms::FreeProfile(&profile);
}

// A tag text belongs to its record: it outlives the profile, a copy of the record or a second
// free releases nothing twice, and a zeroed or forged record frees nothing.
TEST_F(TcmsTest, TagRecordsReleaseTheirOwnTextOnce) {
    Platform::cms::Handle profile = Load(colourtest::ColorFile("TALVO_sRGB.icm"));
    SpTagRecord first{}, second{};
    ASSERT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &first), 0);
    ASSERT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &second), 0);
    ASSERT_NE(first.value.text, second.value.text);
    ASSERT_EQ(Platform::cms::FreeProfile(&profile), 0);
    EXPECT_STREQ(first.value.text, "Talvo sRGB");

    SpTagRecord copy = first;
    ASSERT_EQ(Platform::cms::FreeTag(&first), 0);
    EXPECT_EQ(first.value.text, nullptr);
    EXPECT_EQ(Platform::cms::FreeTag(&first), 0);
    EXPECT_EQ(Platform::cms::FreeTag(&copy), 0);  // its text is already gone; nothing happens

    SpTagRecord forged = second;  // another record's id with a foreign address
    static const char kOther[] = "not ours";
    forged.value.text = kOther;
    EXPECT_EQ(Platform::cms::FreeTag(&forged), 0);
    EXPECT_STREQ(second.value.text, "Talvo sRGB");  // still alive: the forged record freed nothing
    SpTagRecord zeroed{};
    EXPECT_EQ(Platform::cms::FreeTag(&zeroed), 0);
    EXPECT_EQ(Platform::cms::FreeTag(nullptr), kTcmsBadArgument);
    EXPECT_EQ(Platform::cms::FreeTag(&second), 0);
}

TEST(TcmsFailures, ScriptedCallFailsOnceOnItsTurn) {
    Platform::cms::Handle instance = 0;
    Platform::cms::testing::FailCall(Platform::cms::testing::Call::kInitialize, 2, 3013);
    ASSERT_EQ(Platform::cms::Initialize(&instance, nullptr, nullptr), 0);
    Platform::cms::Handle second = 0;
    EXPECT_EQ(Platform::cms::Initialize(&second, nullptr, nullptr), 3013);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(Platform::cms::Initialize(&second, nullptr, nullptr), 0);
    Platform::cms::Terminate(&instance);
    Platform::cms::Terminate(&second);
}

}  // namespace
