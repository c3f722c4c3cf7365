// The record array: index rules, sorted insertion and search against a plain vector,
// cursors across inserts and removals, and growth that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "sdk_base/array/SdkArrayCursor.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/array/SdkLongComparator.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

using Record = std::vector<uint8_t>;

Record Int32Record(int32_t value, uint32_t size = 4) {
    Record r(size, 0);
    std::memcpy(r.data(), &value, 4);
    return r;
}

int32_t FirstWord(const Record& r) {
    int32_t v = 0;
    std::memcpy(&v, r.data(), 4);
    return v;
}

std::vector<int32_t> Words(const SdkGlobalArray& array) {
    std::vector<int32_t> out;
    Record r(array.GetRecordSize(1));
    for (int32_t i = 1; i <= array.Count(); ++i) {
        array.FetchItemAt(i, r.data());
        out.push_back(FirstWord(r));
    }
    return out;
}

void Fill(SdkGlobalArray& array, std::initializer_list<int32_t> values) {
    for (int32_t v : values) array.InsertItemsAt(1, SdkGlobalArray::kLastIndex, Int32Record(v).data(), 4);
}

TEST(SdkGlobalArrayIndexes, FollowTheOneBasedRules) {
    SdkGlobalArray array(4, nullptr, false);
    array.InsertItemsAt(1, 0, Int32Record(7).data(), 0);
    EXPECT_EQ(Words(array), (std::vector<int32_t>{7})) << "index 0 into an empty array";

    Fill(array, {8, 9});
    array.InsertItemsAt(1, 10, Int32Record(10).data(), 4);
    EXPECT_EQ(Words(array), (std::vector<int32_t>{7, 8, 9, 10})) << "index past the end appends";

    array.InsertItemsAt(2, 2, nullptr, 0);
    EXPECT_EQ(Words(array), (std::vector<int32_t>{7, 0, 0, 8, 9, 10})) << "a null record inserts zeros";

    array.RemoveItemsAt(5, 5);
    EXPECT_EQ(Words(array), (std::vector<int32_t>{7, 0, 0, 8})) << "a removal is clipped at the end";

    Record r(4);
    EXPECT_EQ(array.FetchItemAt(SdkGlobalArray::kLastIndex, r.data()), 1);
    EXPECT_EQ(FirstWord(r), 8);
    const int32_t outside[] = {0, -1, -4, 5, INT_MIN};
    for (int32_t index : outside) {
        EXPECT_EQ(array.FetchItemAt(index, r.data()), 0) << index;
        EXPECT_EQ(array.GetItemAddress(index), nullptr) << index;
    }
    array.RemoveItemsAt(1, 0);
    array.RemoveItemsAt(0, 1);
    array.RemoveItemsAt(-3, 1);
    EXPECT_EQ(array.Count(), 4) << "start 0 and counts below 1 remove nothing";
    array.RemoveItemsAt(1, SdkGlobalArray::kLastIndex);
    EXPECT_EQ(Words(array), (std::vector<int32_t>{7, 0, 0}));
}

TEST(SdkGlobalArrayComparators, CompareSignedWordsWithoutOverflow) {
    SdkGlobalArray array(4, nullptr, false);
    Fill(array, {INT32_MAX, 0, INT32_MIN, -1, INT32_MAX, 1});
    array.Sort();
    EXPECT_EQ(Words(array), (std::vector<int32_t>{INT32_MIN, -1, 0, 1, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(array.FetchIndexOf(Int32Record(INT32_MIN).data(), 4), 1);
    EXPECT_EQ(array.FetchIndexOf(Int32Record(2).data(), 4), 0);

    const SdkLongComparator compare;
    const Record low = Int32Record(INT32_MIN), high = Int32Record(INT32_MAX);
    EXPECT_LT(compare.Compare(low.data(), high.data(), 4, 4), 0);
    EXPECT_GT(compare.Compare(high.data(), low.data(), 4, 4), 0);
}

TEST(SdkGlobalArraySorting, SortsOnceAndRefusesReorderingWhenKeptSorted) {
    struct CountingComparator : SdkLongComparator {
        int* calls;
        explicit CountingComparator(int* c) : calls(c) {}
        int32_t Compare(const void* a, const void* b, uint32_t sa, uint32_t sb) const override {
            ++*calls;
            return SdkLongComparator::Compare(a, b, sa, sb);
        }
    };
    int calls = 0;
    SdkGlobalArray array(4, std::make_unique<CountingComparator>(&calls), false);
    Fill(array, {5});
    array.Sort();
    EXPECT_EQ(calls, 0) << "one record needs no comparison";
    Fill(array, {3, 9, 1, 7, 2, 8, 4, 6, 0, 11, 10, 13, 12});
    array.Sort();
    EXPECT_GT(calls, 0);
    calls = 0;
    array.Sort();
    EXPECT_EQ(calls, 0) << "a sorted array is not sorted again";
    EXPECT_EQ(Words(array), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    SdkGlobalArray kept(4, nullptr, true);
    Fill(kept, {3, 1, 2});
    kept.SwapItems(1, 3);
    kept.MoveItem(1, 3);
    EXPECT_EQ(Words(kept), (std::vector<int32_t>{1, 2, 3}));
    kept.AssignItemsAt(1, 1, Int32Record(9).data(), 4);
    EXPECT_EQ(Words(kept), (std::vector<int32_t>{2, 3, 9})) << "assigning keeps the order";
}

TEST(SdkGlobalArraySorting, KeptSortedNullInsertStoresZerosInPlace) {
    SdkGlobalArray array(8, nullptr, true);  // byte order
    const Record a(8, 0x10), b(8, 0x20);
    array.InsertItemsAt(1, 1, b.data(), 8);
    array.InsertItemsAt(1, 1, a.data(), 8);
    ASSERT_TRUE(array.InsertItemsAt(1, 5, nullptr, 0));
    Record r(8);
    array.FetchItemAt(1, r.data());
    EXPECT_EQ(r, Record(8, 0));
    array.FetchItemAt(3, r.data());
    EXPECT_EQ(r, b);
}

TEST(SdkGlobalArraySorting, KeptSortedShortRecordIsPlacedAsItIsStored) {
    // A caller's record shorter than the array's: the word comparator must not read past its
    // two bytes, and the place must be the one of the zero-padded record that gets stored.
    SdkGlobalArray array(4, nullptr, true);
    Fill(array, {-5, 3, 0x10000});
    const std::vector<uint8_t> shortRecord = {0x01, 0x00};  // stored as 1
    ASSERT_TRUE(array.InsertItemsAt(1, 1, shortRecord.data(), uint32_t(shortRecord.size())));
    EXPECT_EQ(Words(array), (std::vector<int32_t>{-5, 1, 3, 0x10000}));
    EXPECT_EQ(array.FetchIndexOf(Int32Record(1).data(), 4), 2);

    array.AssignItemsAt(1, 1, shortRecord.data(), uint32_t(shortRecord.size()));
    EXPECT_EQ(Words(array), (std::vector<int32_t>{1, 1, 3, 0x10000}));
}

TEST(SdkGlobalArrayCursors, FollowTheirRecords) {
    SdkGlobalArray array(4, nullptr, false);
    Fill(array, {10, 20, 30, 40, 50});
    SdkArrayCursor onThird(array), onFourth(array), onFirst(array);
    Record r(4);
    for (int i = 0; i < 3; ++i) onThird.Next(r.data());
    for (int i = 0; i < 4; ++i) onFourth.Next(r.data());
    onFirst.Next(r.data());

    array.RemoveItemsAt(2, 1);  // 10 and 20 go
    EXPECT_EQ(onThird.CurrentIndex(), 1);
    EXPECT_EQ(onThird.NextIndex(), 2);
    EXPECT_EQ(onFirst.CurrentIndex(), SdkArrayCursor::kRemoved);
    EXPECT_EQ(onFirst.NextIndex(), 1);
    ASSERT_TRUE(onFirst.Next(r.data()));
    EXPECT_EQ(FirstWord(r), 30) << "a cursor on a removed record goes on with the one after it";

    array.InsertItemsAt(1, 1, Int32Record(5).data(), 4);
    EXPECT_EQ(onFourth.CurrentIndex(), 3);
    array.FetchItemAt(onFourth.CurrentIndex(), r.data());
    EXPECT_EQ(FirstWord(r), 40);

    auto doomed = std::make_unique<SdkGlobalArray>(4, nullptr, false);
    Fill(*doomed, {1});
    SdkArrayCursor orphan(*doomed);
    doomed.reset();
    EXPECT_EQ(orphan.CurrentIndex(), SdkArrayCursor::kDestroyed);
    EXPECT_EQ(orphan.NextIndex(), SdkArrayCursor::kDestroyed);
    EXPECT_FALSE(orphan.Next(r.data()));
}

// Storage that refuses to grow once armed.
class FailingArray : public SdkGlobalArray {
public:
    FailingArray() : SdkGlobalArray(4, nullptr, false) {}
    bool failGrowth = false;
    SdkStatus SetStorage(uint64_t bytes) override {
        if (failGrowth) return SdkStatus{Platform::kErrorNotEnoughMemory};
        return SdkGlobalArray::SetStorage(bytes);
    }
};

TEST(SdkGlobalArrayGrowth, AFailedGrowthLeavesTheArrayUnchanged) {
    FailingArray array;
    Fill(array, {1});  // the first allocation holds one record more than asked
    SdkArrayCursor cursor(array);
    Record r(4);
    cursor.Next(r.data());
    array.failGrowth = true;
    EXPECT_TRUE(array.InsertItemsAt(1, 1, Int32Record(0).data(), 4)) << "room for one more without growing";
    EXPECT_FALSE(array.InsertItemsAt(5, 1, Int32Record(9).data(), 4));
    EXPECT_EQ(Words(array), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cursor.CurrentIndex(), 2);
    EXPECT_EQ(cursor.NextIndex(), SdkArrayCursor::kNone);
    EXPECT_NE(array.Reserve(100), sdk_status::kOk);
    array.failGrowth = false;
    EXPECT_EQ(array.Reserve(100), sdk_status::kOk);
    EXPECT_TRUE(array.InsertItemsAt(5, 1, Int32Record(9).data(), 4));
    EXPECT_EQ(Words(array), (std::vector<int32_t>{9, 9, 9, 9, 9, 0, 1}));
}

TEST(SdkGlobalArrayGrowth, ARecordOfTheArrayItselfCanBeInsertedAndAssigned) {
    for (const bool keepSorted : {false, true}) {
        SCOPED_TRACE(keepSorted);
        SdkGlobalArray array(344, std::make_unique<SdkLongComparator>(), keepSorted);
        for (int32_t v : {10, 20, 30})
            array.InsertItemsAt(1, SdkGlobalArray::kLastIndex, Int32Record(v, 344).data(), 0);
        // The address is of the array's own storage, which each insert grows and shifts.
        for (int i = 0; i < 40; ++i) array.InsertItemsAt(1, SdkGlobalArray::kLastIndex, array.GetItemAddress(1), 0);
        std::vector<int32_t> expected = keepSorted ? std::vector<int32_t>(41, 10) : std::vector<int32_t>{10, 20, 30};
        if (keepSorted) {
            expected.insert(expected.end(), {20, 30});
        } else {
            expected.insert(expected.end(), 40, 10);
        }
        EXPECT_EQ(Words(array), expected);

        // Assigning the last record over the first: in keep-sorted mode the first is removed
        // (and the storage shrinks) before the copy is inserted.
        array.AssignItemsAt(1, 1, array.GetItemAddress(array.Count()), 0);
        if (keepSorted) {
            expected.erase(expected.begin());
            expected.push_back(30);
        } else {
            expected.front() = 10;
        }
        EXPECT_EQ(Words(array), expected);
    }
}

TEST(SdkGlobalArrayGrowth, RefusesCountsThatCannotBeIndexed) {
    SdkGlobalArray array(344, nullptr, false);
    EXPECT_FALSE(array.InsertItemsAt(INT32_MAX, 1, nullptr, 0));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_NE(array.Reserve(INT32_MAX), sdk_status::kOk);
}

// ---- the seeded comparison against a plain vector ----------------------------------------------

struct CursorModel {
    int32_t current = SdkArrayCursor::kNone;
    int32_t next = 1;
};

class ArrayOracle {
public:
    ArrayOracle(uint32_t recordSize, bool keepSorted, uint32_t seed)
        : size_(recordSize), keepSorted_(keepSorted), array_(recordSize, nullptr, keepSorted), random_(seed) {
        for (auto& c : cursors_) c = std::make_unique<SdkArrayCursor>(array_);
    }

    void Run(int steps) {
        for (int step = 0; step < steps; ++step) {
            // Keep the list at a few hundred records so that every step stays cheap.
            const uint32_t pick = Count() > 300 ? 3 : random_() % 9;
            switch (pick) {
                case 0:
                case 1:
                case 2:
                    Insert();
                    break;
                case 3:
                    Remove();
                    break;
                case 4:
                    Assign();
                    break;
                case 5:
                    Reorder();
                    break;
                case 6:
                    SortAll();
                    break;
                case 7:
                    Search();
                    break;
                default:
                    StepCursor();
                    break;
            }
            Compare(step, step % 16 == 0 || step + 1 == steps);
            if (::testing::Test::HasFailure()) return;
        }
    }

private:
    // Records come from a small key space, so duplicates are common and equal means identical.
    Record MakeRecord(int32_t key) const {
        Record r(size_, uint8_t(key * 7));
        std::memcpy(r.data(), &key, 4);
        return r;
    }
    Record RandomRecord() { return MakeRecord(int32_t(random_() % 64) - 32); }
    bool Less(const Record& a, const Record& b) const {
        if (size_ == 4) return FirstWord(a) < FirstWord(b);
        return std::memcmp(a.data(), b.data(), size_) < 0;  // unsigned byte order
    }
    int32_t Count() const { return int32_t(model_.size()); }
    int32_t RandomIndex() {
        const int32_t choice = int32_t(random_() % 12);
        if (choice == 0) return 0;
        if (choice == 1) return SdkGlobalArray::kLastIndex;
        return 1 + int32_t(random_() % uint32_t(Count() + 2));
    }

    void Insert() {
        const int32_t count = 1 + int32_t(random_() % 3);
        const bool null = random_() % 8 == 0;
        const Record record = null ? Record(size_, 0) : RandomRecord();
        int32_t index = RandomIndex();
        if (keepSorted_) {
            index = array_.FetchInsertIndexOf(record.data(), size_);
            const auto lo =
                std::lower_bound(model_.begin(), model_.end(), record, [&](auto& a, auto& b) { return Less(a, b); });
            const auto hi =
                std::upper_bound(model_.begin(), model_.end(), record, [&](auto& a, auto& b) { return Less(a, b); });
            ASSERT_GE(index, int32_t(lo - model_.begin()) + 1);
            ASSERT_LE(index, int32_t(hi - model_.begin()) + 1);
        }
        ASSERT_TRUE(array_.InsertItemsAt(count, index, null ? nullptr : record.data(), null ? 0 : size_));
        index = std::clamp(index == SdkGlobalArray::kLastIndex ? Count() + 1 : index, 1, Count() + 1);
        model_.insert(model_.begin() + (index - 1), size_t(count), record);
        for (CursorModel& c : cursorModels_) {
            if (c.current > 0) {
                if (c.current >= index) c.current += count;
                c.next = c.current + 1 > Count() ? SdkArrayCursor::kNone : c.current + 1;
            } else if (c.current == SdkArrayCursor::kRemoved && c.next >= index) {
                c.next += count;
            }
        }
    }

    void Remove() {
        if (model_.empty()) return;
        int32_t count = 1 + int32_t(random_() % (Count() > 300 ? 40 : 4));
        int32_t start = RandomIndex();
        array_.RemoveItemsAt(count, start);
        if (start == SdkGlobalArray::kLastIndex) start = Count();
        if (start < 1 || start > Count()) return;
        count = std::min(count, Count() - start + 1);
        model_.erase(model_.begin() + (start - 1), model_.begin() + (start - 1 + count));
        const int32_t end = start + count - 1;
        const int32_t restart = start > Count() ? SdkArrayCursor::kNone : start;
        for (CursorModel& c : cursorModels_) {
            if (c.current > 0 && c.current >= start) {
                if (c.current <= end) {
                    c.current = SdkArrayCursor::kRemoved;
                    c.next = restart;
                } else {
                    c.current -= count;
                    c.next = c.current + 1 > Count() ? SdkArrayCursor::kNone : c.current + 1;
                }
            } else if (c.current == SdkArrayCursor::kRemoved && c.next >= start) {
                c.next = c.next <= end ? restart : c.next - count;
            }
        }
    }

    void Assign() {
        if (model_.empty() || keepSorted_) return;  // kept-sorted assignment is a remove and an insert
        const int32_t start = 1 + int32_t(random_() % uint32_t(Count()));
        const int32_t count = std::min(1 + int32_t(random_() % 3), Count() - start + 1);
        const Record record = RandomRecord();
        array_.AssignItemsAt(count, start, record.data(), size_);
        std::fill(model_.begin() + (start - 1), model_.begin() + (start - 1 + count), record);
    }

    void Reorder() {
        if (model_.size() < 2) return;
        const int32_t a = 1 + int32_t(random_() % uint32_t(Count()));
        const int32_t b = 1 + int32_t(random_() % uint32_t(Count()));
        if (random_() % 2) {
            array_.SwapItems(a, b);
            if (!keepSorted_) std::swap(model_[size_t(a - 1)], model_[size_t(b - 1)]);
        } else {
            array_.MoveItem(a, b);
            if (!keepSorted_ && a != b) {
                const Record moving = model_[size_t(a - 1)];
                model_.erase(model_.begin() + (a - 1));
                model_.insert(model_.begin() + (b - 1), moving);
            }
        }
    }

    void SortAll() {
        array_.Sort();
        std::stable_sort(model_.begin(), model_.end(), [&](auto& a, auto& b) { return Less(a, b); });
    }

    void Search() {
        const Record probe = RandomRecord();
        const int32_t found = array_.FetchIndexOf(probe.data(), size_);
        const bool present = std::find(model_.begin(), model_.end(), probe) != model_.end();
        if (!present) {
            ASSERT_EQ(found, 0);
            return;
        }
        ASSERT_GE(found, 1);
        ASSERT_EQ(model_[size_t(found - 1)], probe);
        if (!array_.IsSorted()) {
            ASSERT_EQ(found, int32_t(std::find(model_.begin(), model_.end(), probe) - model_.begin()) + 1)
                << "an unsorted search finds the first equal record";
        }
    }

    void StepCursor() {
        const size_t which = random_() % cursors_.size();
        Record r(size_);
        CursorModel& c = cursorModels_[which];
        const bool moved = cursors_[which]->Next(r.data());
        if (c.next >= 1 && c.next <= Count()) {
            ASSERT_TRUE(moved);
            ASSERT_EQ(r, model_[size_t(c.next - 1)]);
            c.current = c.next;
            c.next = c.current + 1 > Count() ? SdkArrayCursor::kNone : c.current + 1;
        } else {
            ASSERT_FALSE(moved);
            c.current = c.next = SdkArrayCursor::kNone;
        }
        if (c.current == SdkArrayCursor::kNone && random_() % 4 == 0) {
            cursors_[which] = std::make_unique<SdkArrayCursor>(array_);
            c = CursorModel{};
        }
    }

    void Compare(int step, bool everyRecord) {
        ASSERT_EQ(array_.Count(), Count()) << "step " << step;
        Record r(size_);
        for (int32_t i = 1; everyRecord && i <= Count(); ++i) {
            ASSERT_EQ(array_.FetchItemAt(i, r.data()), 1);
            ASSERT_EQ(r, model_[size_t(i - 1)]) << "step " << step << " index " << i;
        }
        if (keepSorted_) {
            ASSERT_TRUE(std::is_sorted(model_.begin(), model_.end(), [&](auto& a, auto& b) { return Less(a, b); }));
        }
        for (size_t k = 0; k < cursors_.size(); ++k) {
            ASSERT_EQ(cursors_[k]->CurrentIndex(), cursorModels_[k].current) << "step " << step << " cursor " << k;
            ASSERT_EQ(cursors_[k]->NextIndex(), cursorModels_[k].next) << "step " << step << " cursor " << k;
        }
    }

    uint32_t size_;
    bool keepSorted_;
    SdkGlobalArray array_;
    std::mt19937 random_;
    std::vector<Record> model_;
    std::array<std::unique_ptr<SdkArrayCursor>, 3> cursors_;
    std::array<CursorModel, 3> cursorModels_;
};

struct OracleCase {
    uint32_t recordSize;
    bool keepSorted;
    uint32_t seed;
};

class SdkGlobalArrayOracleTest : public ::testing::TestWithParam<OracleCase> {};

std::string OracleName(const ::testing::TestParamInfo<OracleCase>& info) {
    return "Size" + std::to_string(info.param.recordSize) + (info.param.keepSorted ? "KeptSorted" : "Unsorted");
}

TEST_P(SdkGlobalArrayOracleTest, MatchesAPlainVector) {
    const OracleCase& c = GetParam();
    ArrayOracle oracle(c.recordSize, c.keepSorted, c.seed);
    oracle.Run(10000);
}

// 344 bytes: the size of an image-list entry.
INSTANTIATE_TEST_SUITE_P(SeededRuns, SdkGlobalArrayOracleTest,
                         ::testing::Values(OracleCase{4, false, 1}, OracleCase{4, true, 2}, OracleCase{344, false, 3},
                                           OracleCase{344, true, 4}),
                         OracleName);

}  // namespace
