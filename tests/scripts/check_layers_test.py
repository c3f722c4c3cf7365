#!/usr/bin/env python3
"""scripts/check-layers over small trees: each include against the layer order, each file or
folder the order does not place, each file a compilation reads and each library a target links
against the order, each library that needs a symbol of a layer above it and each binary that ships
with something of a test in it makes the check fail; a tree that keeps the order passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECK = os.path.join(CHECKOUT, "scripts", "check-layers")
# A small tree's CMakeLists.txt: the project, then its folders, then the lists the check reads.
PROJECT = "cmake_minimum_required(VERSION 3.25)\nproject(layers C)\n"
LISTS = (f"include({os.path.abspath(os.path.join(CHECKOUT, 'cmake', 'TethrixLayers.cmake'))})\n"
         "tethrix_write_link_libraries(${CMAKE_BINARY_DIR}/link-libraries.txt)\n")

NOTE = """\
# Layers

```layers
include | platform
foundation | sdk_base
camera_sdk
outside tests

platform: . < testing
camera_sdk: files < fire, scsi < frame < testing
allow sdk_base/Cache.h -> camera_sdk/frame/SdkRecord.h   the cache keeps the frame's record as it stands
```
"""


class Link(str):
    """A file of a tree that is a symbolic link to the path it holds."""


# A tree that keeps the order. Its sources are C, so that the build's trees compile them quickly.
GOOD = {
    "docs/ARCHITECTURE.md": NOTE,
    "include/tethrix_sdk.h": "#include <stdint.h>\nint32_t DCVersion(void);\n",
    "include/tethrix_fire.h": "#include <stdint.h>\n",
    "platform/Clock.h": "#pragma once\nint Clock(void);\n",
    "platform/Clock.c": '#include "platform/Clock.h"\nint Clock(void) { return 1; }\n',
    "platform/testing/FakeClock.h": "#pragma once\nstatic inline int FakeClock(void) { return 2; }\n",
    "platform/testing/FakeClock.c": '#include "platform/testing/FakeClock.h"\n#include "platform/Clock.h"\n'
                                    "int FakeClockTicks(void) { return FakeClock() + Clock(); }\n",
    "foundation/Path.h": '#pragma once\n#include "platform/Clock.h"\nint Path(void);\n',
    "foundation/Path.c": '#include "foundation/Path.h"\nint Path(void) { return Clock(); }\n',
    "sdk_base/SdkFile.h": '#pragma once\n#include "platform/Clock.h"\n#include <tethrix_sdk.h>\nint SdkFile(void);\n',
    "sdk_base/SdkFile.c": '#include "sdk_base/SdkFile.h"\nint SdkFile(void) { return Clock(); }\n',
    "sdk_base/Cache.h": '#pragma once\n#include "camera_sdk/frame/SdkRecord.h"\n',
    "sdk_base/Cache.c": '#include "sdk_base/Cache.h"\nint CacheSize(void) { return (int)sizeof(struct SdkRecord); }\n',
    "camera_sdk/files/Files.h": '#pragma once\n#include "sdk_base/SdkFile.h"\nint Files(void);\n',
    "camera_sdk/files/Files.c": '#include "camera_sdk/files/Files.h"\nint Files(void) { return SdkFile(); }\n',
    "camera_sdk/fire/Fire.h": '#pragma once\n#include "camera_sdk/files/Files.h"\nint Fire(void);\n',
    "camera_sdk/fire/Fire.c": '#include "camera_sdk/fire/Fire.h"\n#include <tethrix_fire.h>\n'
                              "int Fire(void) { return Files(); }\n",
    "camera_sdk/scsi/Scsi.h": '#pragma once\n#include "camera_sdk/files/Files.h"\nint Scsi(void);\n',
    "camera_sdk/scsi/Scsi.c": '#include "camera_sdk/scsi/Scsi.h"\nint Scsi(void) { return Files(); }\n',
    "camera_sdk/frame/SdkRecord.h": "#pragma once\nstruct SdkRecord { int size; };\n",
    "camera_sdk/frame/SdkFrame.h": '#pragma once\n#include "camera_sdk/fire/Fire.h"\n#include "camera_sdk/scsi/Scsi.h"\n'
                                   "int Frame(void);\n",
    "camera_sdk/frame/SdkFrame.c": '#include "camera_sdk/frame/SdkFrame.h"\n#include "SdkFrame.h"\n'
                                   "int Frame(void) { return Fire() + Scsi(); }\n",
    "tests/camera_sdk/SdkFrameTest.c": '#include "camera_sdk/frame/SdkFrame.h"\n#include "platform/testing/FakeClock.h"\n'
                                       "#include <tethrix_sdk.h>\nint main(void) { return Frame() - FakeClock(); }\n",
}

# The build of the tree: a static library of each folder, the SDK's shared library (which ships)
# and the test program.
CMAKE = {
    "CMakeLists.txt": PROJECT + "include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)\n"
                      "set(CMAKE_POSITION_INDEPENDENT_CODE ON)\n"
                      "foreach(folder platform platform/testing foundation sdk_base camera_sdk tests)\n"
                      "  add_subdirectory(${folder})\nendforeach()\n" + LISTS +
                      "tethrix_write_shipped_binaries(${CMAKE_BINARY_DIR}/shipped-binaries.txt sdk)\n",
    "platform/CMakeLists.txt": "add_library(platform STATIC Clock.c)\n",
    "platform/testing/CMakeLists.txt": "add_library(platform_testing STATIC FakeClock.c)\n"
                                       "target_link_libraries(platform_testing PUBLIC platform)\n",
    "foundation/CMakeLists.txt": "add_library(foundation STATIC Path.c)\ntarget_link_libraries(foundation PUBLIC platform)\n",
    "sdk_base/CMakeLists.txt": 'file(GLOB sources "*.c")\nadd_library(sdk_base STATIC ${sources})\n'
                               "target_link_libraries(sdk_base PUBLIC platform)\n",
    "camera_sdk/CMakeLists.txt": 'file(GLOB_RECURSE sources "*.c")\nadd_library(camera_sdk STATIC ${sources})\n'
                                 "target_link_libraries(camera_sdk PUBLIC sdk_base platform)\n"
                                 "add_library(sdk SHARED frame/SdkFrame.c)\ntarget_link_libraries(sdk PRIVATE camera_sdk)\n",
    "tests/CMakeLists.txt": "add_executable(sdk_frame_test camera_sdk/SdkFrameTest.c)\n"
                            "target_link_libraries(sdk_frame_test PRIVATE camera_sdk platform_testing)\n",
}

# One tree holds every include and file against the order; each test looks for its own fault.
BAD = {
    "sdk_base/Up.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "camera_sdk/files/Above.h": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/DotDot1.cpp": '#include "camera_sdk/../camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/DotDot2.cpp": '#include "platform/../camera_sdk/./frame/SdkFrame.h"\n',
    "sdk_base/DotDot3.cpp": '#include "../camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/New.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/Side.cpp": '#include "foundation/Path.h"\n',
    "foundation/Side.cpp": '#include "sdk_base/SdkFile.h"\n',
    "camera_sdk/fire/Side.cpp": '#include "camera_sdk/scsi/Scsi.h"\n',
    "camera_sdk/scsi/Side.cpp": '#include "camera_sdk/fire/Fire.h"\n',
    "tests/camera_sdk/Client1.cpp": '#include "include/tethrix_sdk.h"\n',
    "tests/camera_sdk/Client2.cpp": '#include "tethrix_sdk.h"\n',
    "tests/camera_sdk/Client3.cpp": "#include <include/tethrix_sdk.h>\n",
    "newlayer/Thing.h": "#pragma once\n",
    "newlayer/Thing.cpp": '#include "platform/Clock.h"\n',
    "platform/Uses.cpp": '#include "newlayer/Thing.h"\n#include "tests/Helper.h"\n',
    "tests/Helper.h": "#pragma once\n",
    "camera_sdk/newsub/Thing.cpp": "\n",
    "Loose.cpp": '#include "platform/Clock.h"\n',
}
EXTENSIONS = ("cc", "cxx", "c++", "ipp", "tpp", "inl", "hh", "hpp", "hxx", "c", "inc", "def")
BAD.update({f"sdk_base/Up2.{extension}": '#include "camera_sdk/frame/SdkFrame.h"\n' for extension in EXTENSIONS})

# Ways to include camera_sdk/frame/SdkFrame.h from sdk_base that the include lines do not show, or
# not plainly: each is a source of the sdk_base library.
HIDDEN = {
    "folder link": {"sdk_base/frame_link": Link("../camera_sdk/frame"),
                    "sdk_base/ThroughFolderLink.c": '#include "sdk_base/frame_link/SdkFrame.h"\n'},
    "file link": {"sdk_base/SdkFrameLink.h": Link("../camera_sdk/frame/SdkFrame.h"),
                  "sdk_base/ThroughFileLink.c": '#include "sdk_base/SdkFrameLink.h"\n'},
    "macro": {"sdk_base/Macro.c": '#define UP "camera_sdk/frame/SdkFrame.h"\n#include UP\n'},
    "comment first": {"sdk_base/Comment.c": '/* the frame */ #include "camera_sdk/frame/SdkFrame.h"\n'},
    "continued line": {"sdk_base/Continued.c": '#\\\ninclude "camera_sdk/frame/SdkFrame.h"\n'},
    ".tcc header": {"sdk_base/Frame.tcc": '#include "camera_sdk/frame/SdkFrame.h"\n',
                    "sdk_base/Tcc.c": '#include "sdk_base/Frame.tcc"\n'},
    "header without extension": {"sdk_base/frame": '#include "camera_sdk/frame/SdkFrame.h"\n',
                                 "sdk_base/Bare.c": '#include "sdk_base/frame"\n'},
    "include_next": {"sdk_base/Next.h": '#include_next "camera_sdk/frame/SdkFrame.h"\n',
                     "sdk_base/Next.c": '#include "Next.h"\n'},
}
HIDDEN_SOURCES = {"folder link": "ThroughFolderLink.c", "file link": "ThroughFileLink.c", "macro": "Macro.c",
                  "comment first": "Comment.c", "continued line": "Continued.c", ".tcc header": "Tcc.c",
                  "header without extension": "Bare.c", "include_next": "Next.c"}

# What a binary that ships may not carry: a testing library linked in, a header of one read by one
# of its sources, a source of a testing folder compiled into a library of the product.
SHIPS_TESTS = {
    "camera_sdk/frame/Timed.c": '#include "platform/testing/FakeClock.h"\nint Timed(void) { return FakeClock(); }\n',
    "camera_sdk/testing/Seam.c": "int SeamForTesting(void) { return 3; }\n",
    "camera_sdk/CMakeLists.txt": CMAKE["camera_sdk/CMakeLists.txt"] + "target_link_libraries(sdk PRIVATE platform_testing)\n",
}


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(text, Link):
            os.symlink(text, full)
        else:
            with open(full, "w") as out:
                out.write(text)


def run_check(root, *arguments):
    return subprocess.run([sys.executable, CHECK, "--root", root, *arguments], capture_output=True, text=True)


class Tree:
    """A git working tree of the given files; those of `untracked` are not added to the index."""

    def __init__(self, files, untracked=()):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        write(self.root, files)
        subprocess.run(["git", "init", "-q", "--template=", self.root], check=True)
        tracked = [path for path in files if path not in untracked]
        subprocess.run(["git", "-C", self.root, "add", "--"] + tracked, check=True)

    def check(self, *arguments):
        return run_check(self.root, *arguments)

    def remove(self):
        shutil.rmtree(self.root)


def checked(files, untracked=()):
    tree = Tree(files, untracked)
    try:
        return tree.check()
    finally:
        tree.remove()


BUILD_TOOLS = ("cmake", "ninja", "cc", "nm")


def built(files):
    """The root of a tree of `files` (CMakeLists.txt among them) configured and built with CMake and
    Ninja in its folder `build`, as `make check` builds, and the build's folder."""
    root = tempfile.mkdtemp(prefix="check-layers-")
    try:
        return root, configured_and_built(root, files)
    except BaseException:
        shutil.rmtree(root)
        raise


def configured_and_built(root, files):
    write(root, files)
    build = os.path.join(root, "build")
    os.makedirs(os.path.join(build, ".cmake", "api", "v1", "query"))
    open(os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2"), "w").close()
    for command in (["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_C_COMPILER=cc"],
                    ["cmake", "--build", build]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    return build


def tools_missing():
    return any(shutil.which(tool) is None for tool in BUILD_TOOLS)


class BuildTest(unittest.TestCase):
    """Trees built with CMake and Ninja, removed after the class's tests."""

    @classmethod
    def build(cls, files):
        root, build = built(files)
        cls.addClassCleanup(shutil.rmtree, root)
        return root, build

    @classmethod
    def checked_build(cls, files):
        root, build = cls.build(files)
        return run_check(root, "--symbols", build)


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bad = checked(dict(GOOD, **BAD), untracked=("sdk_base/New.cpp",))

    def assert_reported(self, fault):
        self.assertEqual(self.bad.returncode, 1, self.bad.stdout + self.bad.stderr)
        self.assertIn(fault, self.bad.stdout.splitlines())

    def test_a_tree_that_keeps_the_order_passes(self):
        result = checked(GOOD)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("every include runs down the layer order", result.stdout)

    def test_an_include_up_a_layer_fails(self):
        self.assert_reported("sdk_base/Up.cpp:1: includes camera_sdk/frame/SdkFrame.h: camera_sdk is not below sdk_base")

    def test_an_include_up_a_sub_folder_fails(self):
        self.assert_reported("camera_sdk/files/Above.h:1: includes camera_sdk/frame/SdkFrame.h: "
                             "camera_sdk/frame is not below camera_sdk/files")

    def test_folders_that_share_a_layer_include_neither_way(self):
        for fault in ("sdk_base/Side.cpp:1: includes foundation/Path.h: foundation is not below sdk_base",
                      "foundation/Side.cpp:1: includes sdk_base/SdkFile.h: sdk_base is not below foundation",
                      "camera_sdk/fire/Side.cpp:1: includes camera_sdk/scsi/Scsi.h: "
                      "camera_sdk/scsi is not below camera_sdk/fire",
                      "camera_sdk/scsi/Side.cpp:1: includes camera_sdk/fire/Fire.h: "
                      "camera_sdk/fire is not below camera_sdk/scsi"):
            with self.subTest(fault=fault):
                self.assert_reported(fault)

    def test_a_path_through_dot_dot_is_read_where_it_leads(self):
        for number in (1, 2, 3):
            self.assert_reported(f"sdk_base/DotDot{number}.cpp:1: includes camera_sdk/frame/SdkFrame.h: "
                                 "camera_sdk is not below sdk_base")

    def test_a_file_not_yet_tracked_is_read(self):
        self.assert_reported("sdk_base/New.cpp:1: includes camera_sdk/frame/SdkFrame.h: camera_sdk is not below sdk_base")

    def test_every_c_and_cxx_extension_is_read(self):
        for extension in EXTENSIONS:
            self.assert_reported(f"sdk_base/Up2.{extension}:1: includes camera_sdk/frame/SdkFrame.h: "
                                 "camera_sdk is not below sdk_base")

    def test_a_published_header_named_bare_is_judged_where_it_lies(self):
        note = NOTE.replace("include | platform\n", "platform\n").replace("camera_sdk\n", "camera_sdk | include\n", 1)
        result = checked(dict(GOOD, **{"docs/ARCHITECTURE.md": note}))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("sdk_base/SdkFile.h:3: includes include/tethrix_sdk.h: include is not below sdk_base",
                      result.stdout.splitlines())

    def test_a_published_header_is_named_bare(self):
        for number, written in ((1, '"include/tethrix_sdk.h"'), (2, '"tethrix_sdk.h"'), (3, "<include/tethrix_sdk.h>")):
            self.assert_reported(f"tests/camera_sdk/Client{number}.cpp:1: includes include/tethrix_sdk.h "
                                 f"as {written}: a published header is named <tethrix_sdk.h>")

    def test_a_top_level_folder_outside_the_order_fails_either_way(self):
        self.assert_reported("newlayer: a folder with no place in the layer order")
        self.assert_reported("platform/Uses.cpp:1: includes newlayer/Thing.h: newlayer has no place in the layer order")

    def test_a_source_at_the_top_of_the_tree_fails(self):
        self.assert_reported("Loose.cpp: a source outside every folder of the layer order")

    def test_a_sub_folder_outside_its_folders_order_fails(self):
        self.assert_reported("camera_sdk/newsub: a folder with no place in the layer order")

    def test_the_product_includes_nothing_outside_it(self):
        self.assert_reported("platform/Uses.cpp:2: includes tests/Helper.h: tests is not part of the product")

    def test_an_allow_line_without_its_reason_is_refused(self):
        note = NOTE.replace("   the cache keeps the frame's record as it stands", "")
        result = checked(dict(GOOD, **{"docs/ARCHITECTURE.md": note}))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("an allow line without its reason", result.stderr)


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class BuildPassTest(BuildTest):
    """--symbols over a built tree: what each compilation read, what each target links, and what
    the binary that ships carries."""

    @classmethod
    def setUpClass(cls):
        cls.good = cls.checked_build({**GOOD, **CMAKE})
        bad = {**GOOD, **CMAKE, **SHIPS_TESTS}
        for files in HIDDEN.values():
            bad.update(files)
        bad["sdk_base/CMakeLists.txt"] += "target_link_libraries(sdk_base PUBLIC camera_sdk)\n"
        cls.root, cls.folder = cls.build(bad)
        cls.bad = run_check(cls.root, "--symbols", cls.folder)

    def assert_reported(self, fault):
        self.assertEqual(self.bad.returncode, 1, self.bad.stdout + self.bad.stderr)
        self.assertIn(fault, self.bad.stdout.splitlines())

    def test_a_tree_that_keeps_the_order_passes(self):
        # The cache's allow line covers the record it brings to each source that reads the cache.
        self.assertEqual(self.good.returncode, 0, self.good.stdout + self.good.stderr)
        self.assertIn("targets link only libraries below them", self.good.stdout)

    def test_an_include_up_a_layer_fails_however_it_is_written(self):
        for way, source in HIDDEN_SOURCES.items():
            with self.subTest(way=way):
                self.assert_reported(f"sdk_base/{source}: reads camera_sdk/frame/SdkFrame.h: "
                                     "camera_sdk is not below sdk_base")

    def test_a_library_linked_up_a_layer_fails_without_any_include(self):
        self.assert_reported("sdk_base (sdk_base) links camera_sdk (camera_sdk): camera_sdk is not below sdk_base")

    def test_nothing_of_a_test_ships(self):
        for fault in ("libsdk.so links platform_testing (platform/testing): platform/testing holds test seams",
                      "libsdk.so compiles camera_sdk/testing/Seam.c (in camera_sdk): camera_sdk/testing holds test "
                      "seams",
                      "libsdk.so carries platform/testing/FakeClock.h, which camera_sdk/frame/Timed.c reads: "
                      "platform/testing holds test seams",
                      "1 of 1 shipped binaries are missing or carry something of a test"):
            with self.subTest(fault=fault):
                self.assert_reported(fault)

    def test_a_binary_that_ships_must_be_built_and_listed(self):
        listing = os.path.join(self.folder, "shipped-binaries.txt")
        with open(listing) as original:
            shipped = original.read()
        try:
            with open(listing, "a") as out:
                out.write(os.path.join(self.folder, "attachdrv") + "\n")
            result = run_check(self.root, "--symbols", self.folder)
            self.assertIn(f"attachdrv: a binary that ships is not built ({self.folder}/attachdrv)",
                          result.stdout.splitlines())
            self.assertIn("2 of 2 shipped binaries are missing or carry something of a test", result.stdout.splitlines())
            os.remove(listing)
            result = run_check(self.root, "--symbols", self.folder)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn(f"{listing}: no list of the binaries that ship", result.stdout.splitlines())
        finally:
            with open(listing, "w") as out:
                out.write(shipped)


def libraries(folders, sources, kind="STATIC"):
    """A tree with one library of one C file for each name of `folders`, in its folder."""
    files = {"docs/ARCHITECTURE.md": NOTE}
    lists = {}
    for name, folder in folders.items():
        files[f"{folder}/{name}.c"] = sources[name]
        # CMake keeps some names to itself: the targets take a prefix, their files the plain name.
        lists[folder] = (lists.get(folder, "") + f"add_library(layer_{name} {kind} {name}.c)\n"
                         f"set_target_properties(layer_{name} PROPERTIES OUTPUT_NAME {name})\n")
    files.update({f"{folder}/CMakeLists.txt": text for folder, text in lists.items()})
    files["CMakeLists.txt"] = PROJECT + "".join(f"add_subdirectory({folder})\n" for folder in sorted(lists)) + LISTS
    return files


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class LibrarySymbolsTest(BuildTest):
    """--symbols over libraries made of one C file each, in the folders of a CMake build."""

    SOURCES = {
        "low": "int High(void);\nint Low(void) { return High(); }\n",
        "high": "int High(void) { return 1; }\n",
        "ground": "int Ground(void) { return 1; }\nint Shared(void) { return 2; }\n",
        "above": "int Ground(void);\nint Shared(void) { return 3; }\nint Above(void) { return Ground(); }\n",
        "top": "int Above(void);\nint Shared(void);\nint puts(const char*);\n"
               "int Top(void) { puts(\"\"); return Above() + Shared(); }\n",
        "fixture": "int Above(void);\nint Fixture(void) { return Above(); }\n",
        "needs_fixture": "int Fixture(void);\nint NeedsFixture(void) { return Fixture(); }\n",
    }

    def check(self, **folders):
        files = libraries(folders, self.SOURCES)
        files["CMakeLists.txt"] += 'file(WRITE ${CMAKE_BINARY_DIR}/shipped-binaries.txt "")\n'
        return self.checked_build(files)

    def test_a_library_that_needs_a_symbol_of_a_layer_above_fails(self):
        result = self.check(low="platform", high="sdk_base")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("liblow.a (platform) needs 1 symbols of libhigh.a: sdk_base is not below platform: High",
                      result.stdout.splitlines())

    def test_libraries_that_need_only_what_lies_below_pass(self):
        # A symbol that two define is found in the lower one; one that none defines is the system's.
        result = self.check(ground="platform", above="sdk_base", top="camera_sdk/frame")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("layers: 3 libraries, each needs only what lies below it; 0 shipped binaries, none with a test "
                      "seam", result.stdout)

    def test_a_library_outside_the_product_needs_what_it_likes_but_gives_the_product_nothing(self):
        result = self.check(ground="platform", above="sdk_base", fixture="tests/support", needs_fixture="camera_sdk")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(["libneeds_fixture.a (camera_sdk) needs 1 symbols of libfixture.a: "
                          "tests is not part of the product: Fixture",
                          "1 of 4 libraries need symbols against the layer order of docs/ARCHITECTURE.md"],
                         result.stdout.splitlines())


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class ShippedBinariesTest(BuildTest):
    """--symbols over shipped libraries: one that defines a test seam fails, one without passes."""

    SOURCES = {
        "clean": "int Clean(void) { return 1; }\n",
        "seam": "static int answer;\nvoid SetAnswerForTesting(int value) { answer = value; }\n"
                "int Answer(void) { return answer; }\n",
    }

    @classmethod
    def setUpClass(cls):
        cls.root, cls.folder = cls.build(libraries({"clean": "platform", "seam": "platform"}, cls.SOURCES, "SHARED"))

    def check(self, *names):
        with open(os.path.join(self.folder, "shipped-binaries.txt"), "w") as out:
            out.writelines(f"{os.path.join(self.folder, 'platform', f'lib{name}.so')}\n" for name in names)
        return run_check(self.root, "--symbols", self.folder)

    def test_a_shipped_library_with_a_test_seam_fails(self):
        result = self.check("clean", "seam")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(["libseam.so ships 1 test-seam symbols: SetAnswerForTesting",
                          "1 of 2 shipped binaries define test seams"], result.stdout.splitlines())

    def test_shipped_libraries_without_test_seams_pass(self):
        result = self.check("clean")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("1 shipped binaries, none with a test seam", result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
