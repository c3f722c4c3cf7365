#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/OrxError.h"
#include "foundation/OrxErrp.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"

namespace {

// An error that counts its destructions, so a double delete or a leak shows.
struct CountedError : OrxError {
    static inline int destroyed = 0;
    CountedError() : OrxError("File::Read", 1811, "file.cpp", 42) {}
    ~CountedError() override { ++destroyed; }
};

class OrxErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        CountedError::destroyed = 0;
    }
    Platform::FakeClock clock_{1000, 0};
    Platform::ScopedClock scoped_{clock_};
};

TEST_F(OrxErrorTest, TextHasTheFixedLayoutAndIsBuiltOnce) {
    OrxError error("File::Read", 1811, "file.cpp", 42);
    const char* first = error.what();
    EXPECT_STREQ(first, "OrxError - File::Read:1811, file.cpp line 42  Thu Jan  1 00:00:00 1970");
    clock_.SetWallSeconds(86400 * 365);
    EXPECT_EQ(error.what(), first) << "a second call must not format again";
    EXPECT_STREQ(error.GetText(), first);
}

TEST_F(OrxErrorTest, CreationTimeIsTakenAtConstruction) {
    clock_.SetWallSeconds(951782400);  // 2000-02-29, a leap day
    OrxError error("FilePathSpec::Append", 1001, "p.cpp", 7);
    clock_.SetWallSeconds(0);
    EXPECT_EQ(error.GetCreated(), 951782400);
    EXPECT_STREQ(error.what(), "OrxError - FilePathSpec::Append:1001, p.cpp line 7  Tue Feb 29 00:00:00 2000");
}

TEST_F(OrxErrorTest, SetTextReplacesAndEmptyTextRebuilds) {
    OrxError error("Camera::Open", 10000, "c.cpp", 3);
    EXPECT_STREQ(error.what(), "OrxError - Camera::Open:10000, c.cpp line 3  Thu Jan  1 00:00:00 1970");
    EXPECT_FALSE(error.HasGivenText()) << "a built text is not a given one";
    error.SetText("5e01");
    EXPECT_TRUE(error.HasGivenText());
    EXPECT_STREQ(error.what(), "5e01");
    EXPECT_STREQ(error.GetText(), "5e01");
    error.SetText("");
    EXPECT_FALSE(error.HasGivenText());
    EXPECT_STREQ(error.what(), "OrxError - Camera::Open:10000, c.cpp line 3  Thu Jan  1 00:00:00 1970");
}

TEST_F(OrxErrorTest, CopyKeepsEverythingButTheHandleCount) {
    OrxError original("File::Write", 1812, "w.cpp", 9);
    original.SetText("custom");
    original.AddHandle();
    OrxError copy(original);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetCode(), 1812);
    EXPECT_EQ(copy.GetOrigin(), "File::Write");
    EXPECT_EQ(copy.GetFile(), "w.cpp");
    EXPECT_EQ(copy.GetLine(), 9);
    EXPECT_STREQ(copy.what(), "custom");
    EXPECT_TRUE(copy.HasGivenText());
}

TEST_F(OrxErrorTest, NullHandleHoldsNothing) {
    OrxErrp empty;
    OrxErrp copy(empty);
    OrxErrp assigned(new CountedError);
    assigned = empty;
    EXPECT_FALSE(copy);
    EXPECT_FALSE(assigned);
    EXPECT_EQ(CountedError::destroyed, 1);
}

TEST_F(OrxErrorTest, ThrownErrorIsDeletedExactlyOnceAfterTheLastCopy) {
    try {
        try {
            throw OrxErrp(new CountedError);
        } catch (OrxErrp& caught) {
            OrxErrp kept = caught;
            EXPECT_EQ(caught->GetCount(), 2);
            throw;
        }
    } catch (const OrxErrp& outer) {
        EXPECT_EQ(outer->GetCode(), 1811);
        EXPECT_EQ(CountedError::destroyed, 0);
    }
    EXPECT_EQ(CountedError::destroyed, 1);
}

TEST_F(OrxErrorTest, AssignmentToTheSameErrorChangesNoCount) {
    OrxErrp a(new CountedError);
    OrxErrp b(a);
    const OrxErrp& same = a;
    a = same;  // self assignment is the case under test
    a = b;
    a = a.Get();
    EXPECT_EQ(a->GetCount(), 2);
    b = OrxErrp();
    EXPECT_EQ(a->GetCount(), 1);
    a = new CountedError;
    EXPECT_EQ(CountedError::destroyed, 1);
    EXPECT_EQ(a->GetCount(), 1);
}

TEST_F(OrxErrorTest, ThrowHelperRecordsTheThrowSite) {
    const int line = __LINE__ + 2;
    try {
        ThrowOrxError("File::Open", 1802);
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetCode(), 1802);
        EXPECT_EQ(e->GetOrigin(), "File::Open");
        EXPECT_EQ(e->GetLine(), line);
        EXPECT_EQ(e->GetFile(), "OrxErrorTest.cpp") << "the name alone, not the build machine's path";
        EXPECT_EQ(e->GetCount(), 1);
        EXPECT_FALSE(e->HasGivenText());
    }
    const int textLine = __LINE__ + 2;
    try {
        ThrowOrxErrorWithText("File::Open", 1802, "\"a\" is a folder");
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetCode(), 1802);
        EXPECT_EQ(e->GetLine(), textLine);
        EXPECT_TRUE(e->HasGivenText());
        EXPECT_STREQ(e->GetText(), "\"a\" is a folder");
        EXPECT_EQ(e->GetCount(), 1);
    }
}

TEST_F(OrxErrorTest, ThrownByValueIsAStandardException) {
    try {
        throw OrxError("CTethrixApp::OnMemory", 10900, "app.cpp", 1);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "OrxError - CTethrixApp::OnMemory:10900, app.cpp line 1  Thu Jan  1 00:00:00 1970");
    }
}

}  // namespace
