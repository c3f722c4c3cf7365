// The studio's picture cache: a picture is made once and read back at later starts; a kept
// picture that is damaged is never trusted, a folder that cannot be written costs only time, and
// two makers of one picture at once leave one whole file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/studio/cache/PictureCache.h"
#include "tests/support/common/ScopedVariable.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using simcache::PictureCache;
using simcache::PictureRequest;

// A picture of `size` bytes whose content follows from its seed.
std::vector<uint8_t> Picture(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// A maker that counts how often it was asked.
struct CountingMaker {
    std::vector<uint8_t> bytes;
    std::atomic<int> calls{0};
    std::function<std::vector<uint8_t>()> Make() {
        return [this] {
            ++calls;
            return bytes;
        };
    }
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t FilesIn(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

}  // namespace

TEST(PictureCache, APictureIsMadeOnceAndReadBackAtALaterStart) {
    const ScratchFolder scratch;
    const std::string folder = scratch / "cache/tethrix/pictures";
    CountingMaker maker{Picture(300000, 1)};
    {
        PictureCache cache(folder);
        EXPECT_EQ(cache.Get("chart one", maker.Make())->TakeBytes(), maker.bytes);
        EXPECT_EQ(cache.Get("chart one", maker.Make())->TakeBytes(), maker.bytes);
        EXPECT_EQ(maker.calls, 1) << "kept after it was made";
        EXPECT_TRUE(fs::exists(cache.PathOf("chart one")));
        EXPECT_NE(cache.PathOf("chart one"), cache.PathOf("chart two"));
    }
    PictureCache later(folder);
    const simcache::Picture kept = later.Get("chart one", maker.Make(), simcache::Holding::kInItsFile);
    EXPECT_EQ(maker.calls, 1) << "a later start reads it back";
    std::vector<uint8_t> part(1000);
    ASSERT_TRUE(kept->CopyOut(5000, part.size(), part.data())) << "left in its file, read as asked for";
    EXPECT_TRUE(std::equal(part.begin(), part.end(), maker.bytes.begin() + 5000));
    EXPECT_FALSE(kept->CopyOut(299500, part.size(), part.data())) << "past its end";

    // Another start that finds the file gone makes the picture anew and puts it in place; the
    // picture read before keeps its bytes.
    fs::remove(later.PathOf("chart one"));
    CountingMaker another{Picture(300000, 9)};
    EXPECT_EQ(PictureCache(folder).Get("chart one", another.Make())->TakeBytes(), another.bytes);
    EXPECT_EQ(kept->TakeBytes(), maker.bytes);
    // A file cut short under a picture gives no bytes, never wrong ones.
    const simcache::Picture cut = later.Get("chart one", another.Make(), simcache::Holding::kInItsFile);
    fs::resize_file(later.PathOf("chart one"), 1000);
    EXPECT_FALSE(cut->CopyOut(0, part.size(), part.data()));
    EXPECT_TRUE(cut->TakeBytes().empty());
    fs::remove(later.PathOf("chart one"));
    later.Get("chart one", maker.Make());
    EXPECT_EQ(FilesIn(fs::path(later.PathOf("chart one")).parent_path()), 1u) << "no scratch file is left";
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(PictureCache, ADamagedPictureIsNeverTrustedAndIsMadeAnew) {
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const std::vector<uint8_t>& other)> apply;
    };
    const Damage damages[] = {
        {"a byte of the picture changed", [](auto& file, auto&) { file[file.size() / 2] ^= 0x10; }},
        {"the end cut off", [](auto& file, auto&) { file.resize(file.size() - 1000); }},
        {"bytes added at the end", [](auto& file, auto&) { file.push_back(0); }},
        {"only the header left", [](auto& file, auto&) { file.resize(40); }},
        {"empty", [](auto& file, auto&) { file.clear(); }},
        {"another key's picture in its place", [](auto& file, auto& other) { file = other; }},
        {"not a kept picture at all", [](auto& file, auto&) { file.assign(file.size(), 'x'); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const ScratchFolder scratch;
        PictureCache cache(scratch.Path());
        CountingMaker maker{Picture(100000, 2)};
        cache.Get("the picture", maker.Make());
        cache.Get("another picture", [] { return Picture(100000, 3); });
        std::vector<uint8_t> file = ReadFile(cache.PathOf("the picture"));
        damage.apply(file, ReadFile(cache.PathOf("another picture")));
        WriteFile(cache.PathOf("the picture"), file);

        EXPECT_EQ(cache.Get("the picture", maker.Make())->TakeBytes(), maker.bytes);
        EXPECT_EQ(maker.calls, 2) << "made anew";
        EXPECT_EQ(cache.Get("the picture", maker.Make())->TakeBytes(), maker.bytes);
        EXPECT_EQ(maker.calls, 2) << "and kept whole again";
    }
}

TEST(PictureCache, WhatIsNotAFileAtAPicturesPathIsNeverWaitedForAndIsMadeAnew) {
    struct Stand {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool replaced;  // the kept file takes its place
    };
    const Stand stands[] = {
        {"a FIFO, which an open would wait on for a writer",
         [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, true},
        {"a link to a FIFO",
         [](const fs::path& at) {
             ASSERT_EQ(::mkfifo((at.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(at.string() + ".fifo", at);
         },
         true},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, true},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
    };
    for (const Stand& stand : stands) {
        SCOPED_TRACE(stand.name);
        const ScratchFolder scratch;
        PictureCache cache(scratch.Path());
        CountingMaker maker{Picture(70000, 7)};
        cache.Get("first", [] { return Picture(10, 1); });  // makes the generators' folder
        stand.make(cache.PathOf("the picture"));
        for (const simcache::Holding holding : {simcache::Holding::kInItsFile, simcache::Holding::kInMemory}) {
            EXPECT_EQ(cache.Get("the picture", maker.Make(), holding)->TakeBytes(), maker.bytes);
        }
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(cache.PathOf("the picture"))), stand.replaced);
        EXPECT_EQ(maker.calls, stand.replaced ? 1 : 2) << "made once, then read back from the file in its place";
    }
}

TEST(PictureCache, AFolderThatCannotBeWrittenOnlyCostsTheTimeOfMakingThePictures) {
    const ScratchFolder scratch;
    // A file stands where the folder would be made.
    WriteFile(scratch / "cache", {1, 2, 3});
    PictureCache cache(scratch / "cache/tethrix/pictures");
    CountingMaker maker{Picture(5000, 4)};
    EXPECT_EQ(cache.Get("picture", maker.Make())->TakeBytes(), maker.bytes);
    EXPECT_EQ(cache.Get("picture", maker.Make())->TakeBytes(), maker.bytes);
    EXPECT_EQ(maker.calls, 2);

    PictureCache none("");
    EXPECT_EQ(none.Get("picture", maker.Make())->TakeBytes(), maker.bytes) << "a cache without a folder keeps nothing";
    EXPECT_TRUE(none.PathOf("picture").empty());
}

TEST(PictureCache, SeveralPicturesComeInTheirOrderAndOnlyThoseNotKeptAreMade) {
    const ScratchFolder scratch;
    PictureCache cache(scratch.Path());
    CountingMaker kept{Picture(20000, 5)};
    cache.Get("kept", kept.Make());
    std::vector<CountingMaker> fresh(5);
    std::vector<PictureRequest> requests;
    for (size_t i = 0; i < fresh.size(); ++i) {
        fresh[i].bytes = Picture(50000 + i, uint8_t(10 + i));
        requests.push_back({"fresh " + std::to_string(i), fresh[i].Make()});
    }
    requests.insert(requests.begin() + 2, PictureRequest{"kept", kept.Make()});
    const std::vector<simcache::Picture> pictures = cache.GetAll(requests);
    ASSERT_EQ(pictures.size(), 6u);
    EXPECT_EQ(pictures[2]->TakeBytes(), kept.bytes);
    EXPECT_EQ(kept.calls, 1);
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(pictures[i < 2 ? i : i + 1]->TakeBytes(), fresh[i].bytes) << i;
        EXPECT_EQ(fresh[i].calls, 1) << i;
    }

    // A maker that fails is heard by the caller; the pictures made beside it are kept.
    std::vector<PictureRequest> failing = {
        {"made", [] { return Picture(1000, 20); }},
        {"failing", []() -> std::vector<uint8_t> { throw std::runtime_error("no memory for the picture"); }},
    };
    EXPECT_THROW(cache.GetAll(failing), std::runtime_error);
    CountingMaker again{Picture(1000, 20)};
    EXPECT_EQ(cache.Get("made", again.Make())->TakeBytes(), again.bytes);
    EXPECT_EQ(again.calls, 0);
}

TEST(PictureCache, TwoMakersOfOnePictureAtOnceLeaveOneWholeFile) {
    const ScratchFolder scratch;
    const std::vector<uint8_t> bytes = Picture(4000000, 6);
    std::vector<std::thread> makers;
    for (int i = 0; i < 4; ++i) {
        // Each a start of its own, as two processes would be.
        makers.emplace_back(
            [&] { EXPECT_EQ(PictureCache(scratch.Path()).Get("shared", [&] { return bytes; })->TakeBytes(), bytes); });
    }
    for (std::thread& maker : makers) maker.join();
    EXPECT_EQ(FilesIn(fs::path(PictureCache(scratch.Path()).PathOf("shared")).parent_path()), 1u)
        << "no scratch file is left";
    CountingMaker never{bytes};
    EXPECT_EQ(PictureCache(scratch.Path()).Get("shared", never.Make())->TakeBytes(), bytes);
    EXPECT_EQ(never.calls, 0) << "the file that stayed is whole";
}

TEST(PictureCache, PicturesOfOtherGeneratorsMakeRoomWhenAPictureIsKept) {
    const ScratchFolder scratch;
    const fs::path base = scratch.Path();
    // Pictures an earlier build kept, and what else may lie in the folder.
    fs::create_directories(base / "0123456789abcdef");
    WriteFile(base / "0123456789abcdef/00000000000000aa.pic", Picture(1000, 1));
    WriteFile(base / "0123456789abcdef/00000000000000ab.pic.77-0.scratch", Picture(10, 1));
    fs::create_directories(base / "fedcba9876543210");
    WriteFile(base / "fedcba9876543210/notes.txt", {1});
    fs::create_directories(base / "holiday");
    WriteFile(base / "holiday/00000000000000aa.pic", {1});

    PictureCache cache(scratch.Path());
    CountingMaker maker{Picture(2000, 2)};
    cache.Get("picture", maker.Make());
    EXPECT_FALSE(fs::exists(base / "0123456789abcdef")) << "another generator's pictures are gone";
    EXPECT_TRUE(fs::exists(base / "fedcba9876543210/notes.txt")) << "only the cache's own files go";
    EXPECT_TRUE(fs::exists(base / "holiday/00000000000000aa.pic")) << "a folder the cache never made stays";
    EXPECT_TRUE(fs::exists(cache.PathOf("picture")));
    EXPECT_EQ(fs::path(cache.PathOf("picture")).parent_path().filename().string(), PictureCache::GeneratorId());
}

TEST(PictureCache, TheUsersFolderFollowsTheCacheVariablesAndNeedsAnAbsoluteOne) {
    struct Case {
        const char* cacheHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/var/cache/someone", "/home/someone", "/var/cache/someone/tethrix/pictures"},
        {nullptr, "/home/someone", "/home/someone/.cache/tethrix/pictures"},
        {"relative/cache", "/home/someone", "/home/someone/.cache/tethrix/pictures"},
        {"", "/home/someone", "/home/someone/.cache/tethrix/pictures"},
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cacheHome ? c.cacheHome : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
        const ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(PictureCache::UserFolder(), c.folder);
    }
    EXPECT_EQ(std::string(PictureCache::GeneratorId()).size(), 16u);
}
