// What tells a camera's pictures apart: the fingerprint of a file's bytes (taken of a regular
// file only), a FAT listing's time, and the rule of when a listing suffices.
#include <gtest/gtest.h>

#include <string>

#include "platform/PictureIdentity.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Platform::Compare;
using Platform::Fingerprint;
using Platform::Listing;
using Platform::ListingSays;

TEST(PictureIdentityTest, AFingerprintIsTakenOfARegularFileOnly) {
    const ScratchFolder scratch;
    const std::string bytes(70000, 'q');  // more than one block of the read
    const auto a = Platform::FingerprintOfFile(scratch.Write("a", bytes));
    const auto b = Platform::FingerprintOfFile(scratch.Write("b", bytes + "r"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size, bytes.size());
    EXPECT_NE(a->hash, b->hash);
    EXPECT_EQ(Platform::FingerprintOfFile(scratch.Write("c", bytes)), a);
    Platform::FingerprintBuilder pieces;
    pieces.Add(bytes.data(), 3);
    pieces.Add(bytes.data() + 3, bytes.size() - 3);
    EXPECT_EQ(pieces.Result(), *a) << "bytes that come in pieces give the fingerprint of the whole";
    EXPECT_EQ(Platform::FingerprintOfFile(scratch / "none"), std::nullopt);
    for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
        SCOPED_TRACE(entry.what);
        const ScratchFolder folder;
        if (!entry.make(folder / "entry")) continue;  // a device needs privilege
        std::optional<Fingerprint> fingerprint;
        testsupport::FinishesWithin(std::string("the fingerprint of ") + entry.what,
                                    [&] { fingerprint = Platform::FingerprintOfFile(folder / "entry"); });
        EXPECT_EQ(fingerprint, std::nullopt);
    }
}

// DOS times count in two seconds; words that are no time never meet a real one.
TEST(PictureIdentityTest, AFatListingsTimeHasTwoSecondSteps) {
    constexpr uint16_t kDate = (21 << 9) | (3 << 5) | 1;  // 1 March 2001
    const auto at = [](int minute, int second) { return uint16_t((10 << 11) | (minute << 5) | (second / 2)); };
    EXPECT_EQ(Listing::FromDos(5, kDate, at(1, 0)).time, 983440860);
    EXPECT_EQ(Listing::FromDos(5, kDate, at(1, 1)), Listing::FromDos(5, kDate, at(1, 0)));
    EXPECT_EQ(Listing::FromDos(5, kDate, at(1, 2)).time, 983440862);
    const Listing noTime = Listing::FromDos(5, (21 << 9) | (2 << 5) | 29, at(1, 0));  // 29 February 2001
    EXPECT_LT(noTime.time, 0);
    EXPECT_NE(noTime, Listing::FromDos(5, (21 << 9) | (3 << 5) | 1, at(1, 0)));
}

TEST(PictureIdentityTest, AListingTellsAnotherPictureAndLeavesTheRestToTheBytes) {
    const Listing listed{1500, 1000};
    const Fingerprint bytes{1500, 77};
    struct Case {
        const char* name;
        Listing now;
        Platform::PictureIdentity known;
        ListingSays says;
    };
    const Case cases[] = {
        {"another size", {1600, 1000}, {listed, std::nullopt}, ListingSays::kAnother},
        {"another size, bytes known", {1600, 1000}, {listed, bytes}, ListingSays::kAnother},
        {"the same size and time", {1500, 1000}, {listed, std::nullopt}, ListingSays::kAlike},
        {"the same size and time, bytes known", {1500, 1000}, {listed, bytes}, ListingSays::kAlike},
        {"another time", {1500, 1030}, {listed, std::nullopt}, ListingSays::kAnother},
        {"another time, bytes known", {1500, 1030}, {listed, bytes}, ListingSays::kBytesTell},
        {"bytes known alone, as many", {1500, 1030}, {std::nullopt, bytes}, ListingSays::kBytesTell},
        {"bytes known alone, another size", {1400, 1030}, {std::nullopt, bytes}, ListingSays::kAnother},
        {"nothing known", {1500, 1000}, {}, ListingSays::kBytesTell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compare(c.now, c.known), c.says);
    }
}

}  // namespace
