#!/usr/bin/env python3
"""scripts/check-layers over small trees: each include against the layer order, each file or
folder the order does not place and each library that needs a symbol of a layer above it makes
the check fail; a tree that keeps the order passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

NOTE = """\
# Layers

```layers
platform
sdk_base
camera_sdk
outside tests

camera_sdk: include < frame
allow sdk_base -> camera_sdk/include/tethrix_sdk.h   the published C header is the ground of the SDK
```
"""

# A tree that keeps the order.
GOOD = {
    "docs/ARCHITECTURE.md": NOTE,
    "platform/Clock.h": "#pragma once\n",
    "sdk_base/SdkFile.h": '#pragma once\n#include "platform/Clock.h"\n#include <tethrix_sdk.h>\n',
    "camera_sdk/include/tethrix_sdk.h": "#include <stdint.h>\n",
    "camera_sdk/include/tethrix_fire.h": "#include <stdint.h>\n",
    "camera_sdk/frame/SdkFrame.h": '#pragma once\n#include "sdk_base/SdkFile.h"\n#include <tethrix_fire.h>\n',
    "camera_sdk/frame/SdkFrame.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n#include "SdkFrame.h"\n',
    "tests/camera_sdk/SdkFrameTest.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n#include <tethrix_sdk.h>\n',
}


# One tree holds every include and file against the order; each test looks for its own fault.
BAD = {
    "sdk_base/Up.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "camera_sdk/include/tethrix_extra.h": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/DotDot1.cpp": '#include "camera_sdk/../camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/DotDot2.cpp": '#include "platform/../camera_sdk/./frame/SdkFrame.h"\n',
    "sdk_base/DotDot3.cpp": '#include "../camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/New.cpp": '#include "camera_sdk/frame/SdkFrame.h"\n',
    "sdk_base/Fire.h": "#include <tethrix_fire.h>\n",
    "tests/camera_sdk/Client1.cpp": '#include "camera_sdk/include/tethrix_sdk.h"\n',
    "tests/camera_sdk/Client2.cpp": '#include "tethrix_sdk.h"\n',
    "tests/camera_sdk/Client3.cpp": "#include <camera_sdk/include/tethrix_sdk.h>\n",
    "newlayer/Thing.h": "#pragma once\n",
    "newlayer/Thing.cpp": '#include "platform/Clock.h"\n',
    "platform/Uses.cpp": '#include "newlayer/Thing.h"\n#include "tests/Helper.h"\n',
    "tests/Helper.h": "#pragma once\n",
    "camera_sdk/newsub/Thing.cpp": "\n",
    "Loose.cpp": '#include "platform/Clock.h"\n',
}
EXTENSIONS = ("cc", "cxx", "c++", "ipp", "tpp", "inl", "hh", "hpp", "hxx", "c", "inc", "def")
BAD.update({f"sdk_base/Up2.{extension}": '#include "camera_sdk/frame/SdkFrame.h"\n' for extension in EXTENSIONS})


class Tree:
    """A git working tree of the given files; those of `untracked` are not added to the index."""

    def __init__(self, files, untracked=()):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as out:
                out.write(text)
        subprocess.run(["git", "init", "-q", "--template=", self.root], check=True)
        tracked = [path for path in files if path not in untracked]
        subprocess.run(["git", "-C", self.root, "add", "--"] + tracked, check=True)

    def check(self, *arguments):
        return subprocess.run([sys.executable, CHECK, "--root", self.root, *arguments], capture_output=True,
                              text=True)

    def remove(self):
        shutil.rmtree(self.root)


def checked(files, untracked=()):
    tree = Tree(files, untracked)
    try:
        return tree.check()
    finally:
        tree.remove()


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
        self.assert_reported("camera_sdk/include/tethrix_extra.h:1: includes camera_sdk/frame/SdkFrame.h: "
                             "camera_sdk/frame is not below camera_sdk/include")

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

    def test_a_published_header_named_bare_is_placed_and_needs_its_allow_line(self):
        self.assert_reported("sdk_base/Fire.h:1: includes camera_sdk/include/tethrix_fire.h: "
                             "camera_sdk is not below sdk_base")
        note = NOTE.replace("allow sdk_base -> camera_sdk/include/tethrix_sdk.h", "allow platform -> sdk_base")
        result = checked(dict(GOOD, **{"docs/ARCHITECTURE.md": note}))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("sdk_base/SdkFile.h:3: includes camera_sdk/include/tethrix_sdk.h: camera_sdk is not below sdk_base",
                      result.stdout.splitlines())

    def test_a_published_header_is_named_bare(self):
        for number, written in ((1, '"camera_sdk/include/tethrix_sdk.h"'), (2, '"tethrix_sdk.h"'),
                                (3, "<camera_sdk/include/tethrix_sdk.h>")):
            self.assert_reported(f"tests/camera_sdk/Client{number}.cpp:1: includes camera_sdk/include/tethrix_sdk.h "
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
        note = NOTE.replace("   the published C header is the ground of the SDK", "")
        result = checked(dict(GOOD, **{"docs/ARCHITECTURE.md": note}))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("an allow line without its reason", result.stderr)


class LibrarySymbolsTest(unittest.TestCase):
    """--symbols over libraries made of one C file each, listed as CMake lists a build's."""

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

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="check-layers-")
        os.makedirs(os.path.join(cls.root, "docs"))
        with open(os.path.join(cls.root, "docs", "ARCHITECTURE.md"), "w") as out:
            out.write(NOTE)
        cls.archives = {}
        if shutil.which("cc") is None or shutil.which("nm") is None:
            return
        for name, source in cls.SOURCES.items():
            with open(os.path.join(cls.root, name + ".c"), "w") as out:
                out.write(source)
        subprocess.run(["cc", "-c"] + [name + ".c" for name in cls.SOURCES], cwd=cls.root, check=True)
        for name in cls.SOURCES:
            cls.archives[name] = os.path.join(cls.root, f"lib{name}.a")
            subprocess.run(["ar", "rcs", cls.archives[name], os.path.join(cls.root, name + ".o")], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def setUp(self):
        if not self.archives:
            self.skipTest("no C compiler or nm")

    def check(self, **folders):
        build = tempfile.mkdtemp(dir=self.root)
        with open(os.path.join(build, "layer-libraries.txt"), "w") as out:
            out.writelines(f"{folder}\t{self.archives[name]}\n" for name, folder in folders.items())
        return subprocess.run([sys.executable, CHECK, "--root", self.root, "--symbols", build], capture_output=True,
                              text=True)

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


class ShippedBinariesTest(unittest.TestCase):
    """--symbols over shipped libraries: one that defines a test seam fails, one without passes."""

    SOURCES = {
        "clean": "int Clean(void) { return 1; }\n",
        "seam": "static int answer;\nvoid SetAnswerForTesting(int value) { answer = value; }\n"
                "int Answer(void) { return answer; }\n",
    }

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="check-layers-")
        os.makedirs(os.path.join(cls.root, "docs"))
        with open(os.path.join(cls.root, "docs", "ARCHITECTURE.md"), "w") as out:
            out.write(NOTE)
        cls.libraries = {}
        if shutil.which("cc") is None or shutil.which("nm") is None:
            return
        for name, source in cls.SOURCES.items():
            with open(os.path.join(cls.root, name + ".c"), "w") as out:
                out.write(source)
            cls.libraries[name] = os.path.join(cls.root, f"lib{name}.so")
            subprocess.run(["cc", "-shared", "-fPIC", "-o", cls.libraries[name], name + ".c"], cwd=cls.root, check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def setUp(self):
        if not self.libraries:
            self.skipTest("no C compiler or nm")

    def check(self, *names):
        build = tempfile.mkdtemp(dir=self.root)
        open(os.path.join(build, "layer-libraries.txt"), "w").close()
        with open(os.path.join(build, "shipped-binaries.txt"), "w") as out:
            out.writelines(f"{self.libraries[name]}\n" for name in names)
        return subprocess.run([sys.executable, CHECK, "--root", self.root, "--symbols", build], capture_output=True,
                              text=True)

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
