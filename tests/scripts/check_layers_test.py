#!/usr/bin/env python3
"""scripts/check-layers over small trees: each include against the layer order, each file or
folder the order does not place, each file a source reads and each library a target links against
the order, each library that needs a symbol of a layer above it, each binary that ships with
something of a test in it and a build older than its sources makes the check fail; a tree that
keeps the order passes. The trees are built side by side while the first pass's tests run."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

CHECKOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECK = os.path.join(CHECKOUT, "scripts", "check-layers")
# A small tree's CMakeLists.txt: the project, then its folders, then the lists the check reads.
PROJECT = "cmake_minimum_required(VERSION 3.25)\nproject(layers C)\nset(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n"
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
    "camera_sdk/scsi/ScsiBus.c": '#include "camera_sdk/scsi/Scsi.h"\nint ScsiBus(void) { return Scsi(); }\n',
    "camera_sdk/frame/SdkRecord.h": "#pragma once\nstruct SdkRecord { int size; };\n",
    "camera_sdk/frame/SdkFrame.h": '#pragma once\n#include "camera_sdk/fire/Fire.h"\n#include "camera_sdk/scsi/Scsi.h"\n'
                                   "int Frame(void);\n",
    "camera_sdk/frame/SdkFrame.c": '#include "camera_sdk/frame/SdkFrame.h"\n#include "SdkFrame.h"\n'
                                   "int Frame(void) { return Fire() + Scsi(); }\n",
    "tests/camera_sdk/SdkFrameTest.c": '#include "camera_sdk/frame/SdkFrame.h"\n#include "platform/testing/FakeClock.h"\n'
                                       "#include <tethrix_sdk.h>\nint main(void) { return Frame() - FakeClock(); }\n",
}

# The build of the tree: a static library of each folder, the SDK's shared library (which ships,
# and compiles the frame's source itself) and the test program, each compiled in unity batches as
# the product is.
CMAKE = {
    "CMakeLists.txt": PROJECT + "include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)\n"
                      "set(CMAKE_POSITION_INDEPENDENT_CODE ON)\nset(CMAKE_UNITY_BUILD ON)\n"
                      "foreach(folder platform platform/testing foundation sdk_base camera_sdk tests)\n"
                      "  add_subdirectory(${folder})\nendforeach()\n" + LISTS +
                      "tethrix_write_shipped_binaries(${CMAKE_BINARY_DIR}/shipped-binaries.txt sdk)\n",
    "platform/CMakeLists.txt": "add_library(platform STATIC Clock.c)\n",
    "platform/testing/CMakeLists.txt": "add_library(platform_testing STATIC FakeClock.c)\n"
                                       "target_link_libraries(platform_testing PUBLIC platform)\n",
    "foundation/CMakeLists.txt": "add_library(foundation STATIC Path.c)\ntarget_link_libraries(foundation PUBLIC platform)\n",
    "sdk_base/CMakeLists.txt": 'file(GLOB sources CONFIGURE_DEPENDS "*.c")\nadd_library(sdk_base STATIC ${sources})\n'
                               "target_link_libraries(sdk_base PUBLIC platform)\n",
    "camera_sdk/CMakeLists.txt": 'file(GLOB_RECURSE sources "*.c")\nlist(FILTER sources EXCLUDE REGEX "/SdkFrame.c$")\n'
                                 "add_library(camera_sdk STATIC ${sources})\n"
                                 "target_link_libraries(camera_sdk PUBLIC sdk_base platform)\n"
                                 "add_library(sdk SHARED frame/SdkFrame.c)\ntarget_link_libraries(sdk PRIVATE camera_sdk)\n",
    "tests/CMakeLists.txt": "add_executable(sdk_frame_test camera_sdk/SdkFrameTest.c)\n"
                            "target_link_libraries(sdk_frame_test PRIVATE sdk platform_testing)\n",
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
    "sdk_base/Seam.cpp": '#include "platform/testing/FakeClock.h"\n',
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
HIDDEN_FAULTS = {way: f"sdk_base/{source}: reads camera_sdk/frame/SdkFrame.h: camera_sdk is not below sdk_base"
                 for way, source in HIDDEN_SOURCES.items()}
# In a unity batch a header counts for each source that reads it, not only the first: a source of
# the frame reads the frame's header before the SCSI source of the same batch does.
HIDDEN["behind an earlier source of its batch"] = {
    "camera_sdk/frame/Record.c": '#include "camera_sdk/frame/SdkFrame.h"\nint Record(void) { return Frame(); }\n',
    "camera_sdk/scsi/Scsi.c": GOOD["camera_sdk/scsi/Scsi.c"] + '#define UP "camera_sdk/frame/SdkFrame.h"\n'
                              "#include UP\n"}
HIDDEN_FAULTS["behind an earlier source of its batch"] = (
    "camera_sdk/scsi/Scsi.c: reads camera_sdk/frame/SdkFrame.h: camera_sdk/frame is not below camera_sdk/scsi")

# Ways to link a library up a layer, each a line of a folder's CMakeLists.txt, and the fault it
# makes: named plainly, inside a generator expression, through an alias, and for the library's
# users only. A library that names something the check cannot resolve fails too.
LINKED_UP = {
    "plain name": ("sdk_base", "target_link_libraries(sdk_base PUBLIC camera_sdk)\n",
                   "sdk_base (sdk_base) links camera_sdk (camera_sdk): camera_sdk is not below sdk_base"),
    "generator expression": ("foundation", "target_link_libraries(foundation PUBLIC $<BUILD_INTERFACE:camera_sdk>)\n",
                             "foundation (foundation) links camera_sdk (camera_sdk): camera_sdk is not below "
                             "foundation"),
    "alias": ("sdk_base", "add_library(layers::sdk_base ALIAS sdk_base)\n"
                          "target_link_libraries(foundation PUBLIC layers::sdk_base)\n",
              "foundation (foundation) links sdk_base (sdk_base): sdk_base is not below foundation"),
    "users only": ("platform", "target_link_libraries(platform INTERFACE foundation)\n",
                   "platform (platform) links foundation (foundation): foundation is not below platform"),
    "unknown name": ("foundation", "add_library(foundation_extra STATIC Path.c)\n"
                                   "target_link_libraries(foundation_extra PRIVATE no_such_library)\n",
                     "foundation_extra (foundation) links no_such_library: no target of the build, imported target "
                     "or library of the system has that name"),
}

# What a binary that ships may not carry: a testing library linked in, a header of one read by one
# of its sources, a source of a testing folder compiled into a library of the product.
SHIPS_TESTS = {
    "camera_sdk/frame/Timed.c": '#include "platform/testing/FakeClock.h"\nint Timed(void) { return FakeClock(); }\n',
    "camera_sdk/testing/Seam.c": "int SeamForTesting(void) { return 3; }\n",
    "camera_sdk/CMakeLists.txt": CMAKE["camera_sdk/CMakeLists.txt"] + "target_link_libraries(sdk PRIVATE platform_testing)\n",
}


def bad_build():
    """The built tree with every way of reading and linking against the order and of shipping a test."""
    files = {**GOOD, **CMAKE, **SHIPS_TESTS}
    for hidden in HIDDEN.values():
        files.update(hidden)
    for folder, line, _ in LINKED_UP.values():
        files[f"{folder}/CMakeLists.txt"] += line
    return files


# Changes to the good tree after it was built, each of which the build has not caught up with: a
# source that now needs a symbol of a layer above, a link up a layer in a folder's CMakeLists.txt,
# and a new source in a folder whose sources are globbed.
STALE = {
    "source changed": ("sdk_base/SdkFile.c",
                       GOOD["sdk_base/SdkFile.c"] + "int Frame(void);\nint Up(void) { return Frame(); }\n"),
    "folder's lists changed": ("sdk_base/CMakeLists.txt",
                               CMAKE["sdk_base/CMakeLists.txt"] +
                               "target_link_libraries(sdk_base PUBLIC camera_sdk)\n"),
    "source added": ("sdk_base/Later.c", "int Frame(void);\nint Later(void) { return Frame(); }\n"),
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


def tools_missing():
    return any(shutil.which(tool) is None for tool in BUILD_TOOLS)


def configured_and_built(root, files):
    """Configures and builds a tree of `files` (CMakeLists.txt among them) with CMake and Ninja in
    its folder `build`, as `make check` builds, and returns the build's folder."""
    write(root, files)
    build = os.path.join(root, "build")
    os.makedirs(os.path.join(build, ".cmake", "api", "v1", "query"))
    open(os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2"), "w").close()
    for command in (["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_C_COMPILER=cc"],
                    ["ninja", "-C", build]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    return build


class Built:
    """A tree built with CMake and Ninja: its root, its build folder, and the check's answer on it
    when asked for (`checked`)."""

    def __init__(self, files, checked):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        try:
            self.build = configured_and_built(self.root, files)
        except BaseException:
            shutil.rmtree(self.root)
            raise
        self.result = self.check() if checked else None

    def check(self):
        return run_check(self.root, "--symbols", self.build)


class SideBySide:
    """The built trees, by name, built side by side once the module starts (their builds are
    mostly processes that wait on each other), each in a folder of its own."""

    def __init__(self):
        self.trees, self.building, self.pool = {}, {}, None

    def add(self, name, files, checked):
        """A tree of `files` to build, and whether the check runs on it at once."""
        self.trees[name] = (files, checked)

    def start(self):
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=max(2, min(4, len(os.sched_getaffinity(0)))))
        self.building = {name: self.pool.submit(Built, *tree) for name, tree in self.trees.items()}

    def __getitem__(self, name):
        return self.building[name].result()

    def remove(self):
        if self.pool is None:
            return
        self.pool.shutdown(wait=True)
        for future in self.building.values():
            if future.exception() is None:
                shutil.rmtree(future.result().root)


BUILT = SideBySide()


def setUpModule():
    if not tools_missing():
        BUILT.start()


def tearDownModule():
    BUILT.remove()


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

    def test_the_product_includes_no_test_seam(self):
        # A testing folder's own sources and the tests include it (the good tree does both).
        self.assert_reported("sdk_base/Seam.cpp:1: includes platform/testing/FakeClock.h: platform/testing holds test "
                             "seams")

    def test_an_allow_line_without_its_reason_is_refused(self):
        note = NOTE.replace("   the cache keeps the frame's record as it stands", "")
        result = checked(dict(GOOD, **{"docs/ARCHITECTURE.md": note}))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("an allow line without its reason", result.stderr)


BUILT.add("good", {**GOOD, **CMAKE}, checked=True)
BUILT.add("bad", bad_build(), checked=True)


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class BuildPassTest(unittest.TestCase):
    """--symbols over a built tree: what each source reads, what each target links, what the
    binary that ships carries, and whether the build is as new as its sources."""

    @classmethod
    def setUpClass(cls):
        cls.good, cls.bad_tree = BUILT["good"], BUILT["bad"]
        cls.bad = cls.bad_tree.result

    def assert_reported(self, fault):
        self.assertEqual(self.bad.returncode, 1, self.bad.stdout + self.bad.stderr)
        self.assertIn(fault, self.bad.stdout.splitlines())

    def test_a_tree_that_keeps_the_order_passes(self):
        # The cache's allow line covers the record it brings to each source that reads the cache.
        result = self.good.result
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("targets link only libraries below them", result.stdout)

    def test_every_source_of_the_product_is_judged_alone(self):
        # platform (2), foundation, sdk_base (2), camera_sdk (5): each counts, also the SCSI bus,
        # whose headers the source before it in its unity batch read first.
        self.assertIn("layers: of the product, 10 sources read only files below them", self.good.result.stdout)

    def test_an_include_up_a_layer_fails_however_it_is_written(self):
        for way, fault in HIDDEN_FAULTS.items():
            with self.subTest(way=way):
                self.assert_reported(fault)

    def test_a_library_linked_up_a_layer_fails_however_it_is_named(self):
        for way, (_, _, fault) in LINKED_UP.items():
            with self.subTest(way=way):
                self.assert_reported(fault)

    def test_a_source_of_the_product_reads_no_test_seam(self):
        self.assert_reported("camera_sdk/frame/Timed.c: reads platform/testing/FakeClock.h: platform/testing holds "
                             "test seams")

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
        folder = self.bad_tree.build
        listing = os.path.join(folder, "shipped-binaries.txt")
        with open(listing) as original:
            shipped = original.read()
        try:
            with open(listing, "a") as out:
                out.write(os.path.join(folder, "attachdrv") + "\n")
            result = self.bad_tree.check()
            self.assertIn(f"attachdrv: a binary that ships is not built ({folder}/attachdrv)", result.stdout.splitlines())
            self.assertIn("2 of 2 shipped binaries are missing or carry something of a test", result.stdout.splitlines())
            os.remove(listing)
            result = self.bad_tree.check()
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn(f"{listing}: no list of the binaries that ship", result.stdout.splitlines())
        finally:
            with open(listing, "w") as out:
                out.write(shipped)

    def test_a_build_older_than_its_sources_is_not_judged(self):
        for change, (path, text) in STALE.items():
            with self.subTest(change=change), changed(self.good.root, path, text):
                result = self.good.check()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertTrue(any(line.startswith(f"{self.good.build}: the build is older than its sources")
                                    for line in result.stdout.splitlines()), result.stdout)
        self.assertEqual(self.good.check().returncode, 0, "the tree as it was built passes again")


class changed:
    """`path` of the tree at `root` holds `text`, newer than the build, until the block ends; then
    it is as it was, its time included."""

    def __init__(self, root, path, text):
        self.path, self.text = os.path.join(root, path), text

    def __enter__(self):
        self.before = os.stat(self.path) if os.path.exists(self.path) else None
        self.old = open(self.path).read() if self.before else None
        with open(self.path, "w") as out:
            out.write(self.text)
        later = time.time_ns() + 60 * 10**9
        os.utime(self.path, ns=(later, later))

    def __exit__(self, *_):
        if self.before is None:
            os.remove(self.path)
            return
        with open(self.path, "w") as out:
            out.write(self.old)
        os.utime(self.path, ns=(self.before.st_atime_ns, self.before.st_mtime_ns))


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


def library_tree(folders, sources):
    files = libraries(folders, sources)
    files["CMakeLists.txt"] += 'file(WRITE ${CMAKE_BINARY_DIR}/shipped-binaries.txt "")\n'
    return files


LIBRARY_SOURCES = {
    "low": "int High(void);\nint Low(void) { return High(); }\n",
    "high": "int High(void) { return 1; }\n",
    "ground": "int Ground(void) { return 1; }\nint Shared(void) { return 2; }\n",
    "above": "int Ground(void);\nint Shared(void) { return 3; }\nint Above(void) { return Ground(); }\n",
    "top": "int Above(void);\nint Shared(void);\nint puts(const char*);\n"
           "int Top(void) { puts(\"\"); return Above() + Shared(); }\n",
    "fixture": "int Above(void);\nint Fixture(void) { return Above(); }\n",
    "needs_fixture": "int Fixture(void);\nint NeedsFixture(void) { return Fixture(); }\n",
}
BUILT.add("libraries", library_tree({"low": "platform", "high": "sdk_base", "ground": "platform", "above": "sdk_base",
                                     "top": "camera_sdk/frame", "fixture": "tests/support",
                                     "needs_fixture": "camera_sdk"}, LIBRARY_SOURCES), checked=True)


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class LibrarySymbolsTest(unittest.TestCase):
    """--symbols over libraries made of one C file each, in the folders of one CMake build: the
    check names each library that needs a symbol against the order, and only those."""

    @classmethod
    def setUpClass(cls):
        cls.result = BUILT["libraries"].result
        cls.lines = cls.result.stdout.splitlines()

    def test_a_library_that_needs_a_symbol_of_a_layer_above_fails(self):
        self.assertEqual(self.result.returncode, 1, self.result.stdout + self.result.stderr)
        self.assertIn("liblow.a (platform) needs 1 symbols of libhigh.a: sdk_base is not below platform: High",
                      self.lines)

    def test_libraries_that_need_only_what_lies_below_pass(self):
        # A symbol that two define is found in the lower one; one that none defines is the system's.
        passing = ("libground.a", "libabove.a", "libtop.a")
        self.assertEqual([], [line for line in self.lines if line.startswith(passing)])

    def test_a_library_outside_the_product_needs_what_it_likes_but_gives_the_product_nothing(self):
        self.assertEqual(self.result.returncode, 1, self.result.stdout + self.result.stderr)
        self.assertCountEqual(["liblow.a (platform) needs 1 symbols of libhigh.a: sdk_base is not below platform: High",
                               "libneeds_fixture.a (camera_sdk) needs 1 symbols of libfixture.a: "
                               "tests is not part of the product: Fixture",
                               "2 of 7 libraries need symbols against the layer order of docs/ARCHITECTURE.md"],
                              self.lines)


SEAM_SOURCES = {
    "clean": "int Clean(void) { return 1; }\n",
    "seam": "static int answer;\nvoid SetAnswerForTesting(int value) { answer = value; }\n"
            "int Answer(void) { return answer; }\n",
}
BUILT.add("shared libraries", libraries({"clean": "platform", "seam": "platform"}, SEAM_SOURCES, "SHARED"),
          checked=False)


@unittest.skipIf(tools_missing(), "no CMake, Ninja, C compiler or nm")
class ShippedBinariesTest(unittest.TestCase):
    """--symbols over shipped libraries: one that defines a test seam fails, one without passes."""

    def check(self, *names):
        tree = BUILT["shared libraries"]
        with open(os.path.join(tree.build, "shipped-binaries.txt"), "w") as out:
            out.writelines(f"{os.path.join(tree.build, 'platform', f'lib{name}.so')}\n" for name in names)
        return tree.check()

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
