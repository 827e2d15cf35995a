#!/usr/bin/env python3
"""scripts/check-layers on a small tree with planted includes."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers"))

# file -> its lines; the comment at the end of a line says whether the check must name it.
FIXTURE = {
    "tools/Strings.h": ['#pragma once'],
    "model/Page.h": ['#pragma once', '#include "tools/Strings.h"', '#include "harmony/Scale.h"'],          # allowed
    "model/Page.cpp": ['#include "model/Page.h"', '#include <vector>', '#include "core/Owner.h"'],       # line 3 refused
    "storage/Files.cpp": ['// #include "core/Owner.h"', '#include "storage/Files.h"'],                   # a comment: allowed
    "core/Owner.h": ['#pragma once', '#include "generator/Library.h"'],                                 # line 2 refused
    "core/Owner.cpp": ['#include "core/Owner.h"', '#include "generator/Library.h"', '#include "sound/Synth.h"'],  # allowed
    "core/EditorFactory.cpp": ['#include "core/Owner.h"', '#include "ui/Editor.h"'],                    # allowed
    "core/Engine.cpp": ['#include "core/Owner.h"', '', '  #  include "ui/shared/Look.h"'],            # line 3 refused
    "sound/Synth.cpp": ['#include "ui/Editor.h"'],                                                      # line 1 refused
    "chords/Progression.cpp": ['#include "generator/Library.h"', '#include "converter/Midi.h"'],       # line 1 refused
    "generator/Library.cpp": ['#include "chords/Progression.h"', '#include "resources/Pages.h"'],       # allowed
    "ui/Editor.cpp": ['#include "ui/Editor.h"', '#include "generator/Library.h"', '#include "core/Owner.h"'],  # allowed
}
PLANTED = {
    ("src/model/Page.cpp", 3, "core/Owner.h"),
    ("src/core/Owner.h", 2, "generator/Library.h"),
    ("src/core/Engine.cpp", 3, "ui/shared/Look.h"),
    ("src/sound/Synth.cpp", 1, "ui/Editor.h"),
    ("src/chords/Progression.cpp", 1, "generator/Library.h"),
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.folder.name, "src")
        for name, lines in FIXTURE.items():
            path = os.path.join(self.src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as text:
                text.write("\n".join(lines) + "\n")
        self.known = os.path.join(self.folder.name, "known-violations")

    def tearDown(self):
        self.folder.cleanup()

    def write_known(self, lines):
        with open(self.known, "w", encoding="utf-8") as text:
            text.write("".join(line + "\n" for line in lines))

    def run_check(self, *options):
        return subprocess.run([sys.executable, SCRIPT, *options, self.src], capture_output=True, text=True,
                              cwd=self.folder.name)

    def named_lines(self, output):
        return {line.split(": ", 1)[0] for line in output.splitlines() if line.startswith("src/")}

    def test_names_every_planted_include_by_file_and_line_and_nothing_else(self):
        self.write_known([])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(self.named_lines(result.stdout), {f"{file}:{line}" for file, line, _ in PLANTED})
        self.assertIn('src/model/Page.cpp:3: "core/Owner.h": model/ includes the higher layer core/', result.stdout)
        self.assertIn('src/sound/Synth.cpp:1: "ui/Editor.h": the engine includes a view', result.stdout)

    def test_list_prints_the_violations_in_the_format_of_the_list(self):
        result = self.run_check("--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), sorted(f"{file}: {header}" for file, _, header in PLANTED))

    def test_passes_when_every_violation_is_listed(self):
        self.write_known(["# known ones", ""] + [f"{file}: {header}" for file, _, header in sorted(PLANTED)])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_fails_on_a_violation_missing_from_the_list(self):
        listed = sorted(PLANTED)[1:]
        self.write_known([f"{file}: {header}" for file, _, header in listed])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1)
        file, line, _ = sorted(PLANTED)[0]
        self.assertEqual(self.named_lines(result.stdout), {f"{file}:{line}"})

    def test_fails_on_a_listed_entry_that_is_gone(self):
        # Mending the include leaves its entry behind: the list has to shrink with it.
        entries = [f"{file}: {header}" for file, _, header in sorted(PLANTED)]
        self.write_known(entries)
        with open(os.path.join(self.src, "model/Page.cpp"), "w", encoding="utf-8") as text:
            text.write('#include "model/Page.h"\n')
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1)
        number = entries.index("src/model/Page.cpp: core/Owner.h") + 1
        self.assertIn(f'known-violations:{number}: "src/model/Page.cpp: core/Owner.h" no longer breaks the layers',
                      result.stdout)
        self.assertEqual(self.named_lines(result.stdout), set())

    def test_a_missing_source_folder_is_an_error(self):
        result = subprocess.run([sys.executable, SCRIPT, os.path.join(self.folder.name, "nothing")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
