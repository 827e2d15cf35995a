#!/usr/bin/env python3
"""scripts/check-functions on a small tree with planted functions of known lengths."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-functions"))


def body(lines, filler="    x += 1;"):
    """A body of exactly lines lines, braces included."""
    return ["{"] + [filler] * (lines - 2) + ["}"]


# Each file holds one function whose length the check must find, around things that
# could fool a brace scan. name -> (file's lines, qualified name, length).
CASES = {
    "plain": (["int plain (int x)"] + body(151), "plain", 151),
    "at the limit": (["int atLimit (int x)"] + body(150), "atLimit", 150),
    "member with specifiers": (["void Owner::run (int a) const noexcept"] + body(160), "Owner::run", 160),
    "trailing return type": (["auto Owner::count() -> int"] + body(155), "Owner::count", 155),
    "constructor with initialisers": (
        ["Owner::Owner (int a)", "    : first (a), second { a + 1 }, third ([a] { return a; }()),",
         '      fourth ({ "x", "y" })'] + body(170), "Owner::Owner", 170),
    "inline in a class": (
        ["namespace tools", "{", "class Owner : public Base<int>", "{", "public:", "    struct Inner",
         "    {", "        void step (int) override"] + ["        " + line for line in body(152)]
        + ["    };", "};", "}"], "tools::Owner::Inner::step", 152),
    "braces in literals and comments": (
        ["void quoted()", "{"] + ['    const char* s = "{ {";', "    char c = '{';", "    // {",
                                  "    /* { */", '    auto r = R"x( } " { )x";', "    int n = 1'000 + '}';",
                                  "#define OPEN {"] + ["    x += 1;"] * 150 + ["}", "", "int after;"], "quoted", 159),
    "lambdas count toward the function": (
        ["void outer()", "{", "    auto inner = [] (int v)"] + ["    " + line for line in body(140)]
        + ["    ;", "    struct Local { void f() {} };"] + ["    x += 1;"] * 10 + ["}"], "outer", 155),
    "lambda given to a variable": (
        ["namespace", "{", "const auto makeTable = [] (int n)"] + body(151) + [";", "}"], "makeTable", 151),
    "after a table and an enum": (
        ["enum class Kind { a, b };", "static const int table[] = { 1, 2, 3 };", "int after (Kind k)"] + body(153),
         "after", 153),
}


class CheckFunctionsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.folder.name, "src")
        self.known = os.path.join(self.folder.name, "known-long-functions")

    def tearDown(self):
        self.folder.cleanup()

    def plant(self, name, lines):
        path = os.path.join(self.src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as text:
            text.write("\n".join(lines) + "\n")

    def write_known(self, lines):
        with open(self.known, "w", encoding="utf-8") as text:
            text.write("".join(line + "\n" for line in lines))

    def run_check(self, *options):
        return subprocess.run([sys.executable, SCRIPT, *options, self.src], capture_output=True, text=True,
                              cwd=self.folder.name)

    def test_measures_each_planted_function(self):
        for number, (case, (lines, name, length)) in enumerate(CASES.items()):
            self.plant(f"model/File{number}.cpp", lines)
        result = self.run_check("--list", "--limit", "100")
        self.assertEqual(result.returncode, 0, result.stderr)
        expected = {f"src/model/File{number}.cpp: {name}  # {length} lines"
                    for number, (lines, name, length) in enumerate(CASES.values())}
        self.assertEqual(set(result.stdout.splitlines()), expected)
        self.assertEqual(len(result.stdout.splitlines()), len(CASES), "each function once")

    def test_list_is_longest_first_and_leaves_out_short_ones(self):
        self.plant("core/A.cpp", ["void shortOne()"] + body(150) + ["void longOne()"] + body(200))
        self.plant("core/B.h", ["#pragma once", "inline void middle()"] + body(170))
        result = self.run_check("--list")
        self.assertEqual(result.stdout.splitlines(), ["src/core/A.cpp: longOne  # 200 lines",
                                                      "src/core/B.h: middle  # 170 lines"])

    def test_151_lines_fail_and_150_pass(self):
        self.write_known([])
        self.plant("harmony/Steps.cpp", ["void fits()"] + body(150))
        self.assertEqual(self.run_check("--known", self.known).returncode, 0)

        self.plant("harmony/Steps.cpp", ["void fits()"] + body(151))
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/harmony/Steps.cpp:2: fits is 151 lines long, more than 150: split it", result.stdout)

    def test_a_listed_function_passes(self):
        self.plant("harmony/Steps.cpp", ["void Steps::apply()"] + body(300) + ["void other()"] + body(20))
        self.write_known(["# known ones", "", "src/harmony/Steps.cpp: Steps::apply  # 300 lines"])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_listed_function_that_is_gone_or_short_fails(self):
        self.plant("harmony/Steps.cpp", ["void Steps::apply()"] + body(100))
        self.write_known(["# known ones", "src/harmony/Steps.cpp: Steps::apply", "src/harmony/Gone.cpp: gone"])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1)
        self.assertIn('known-long-functions:2: "src/harmony/Steps.cpp: Steps::apply" is gone or no longer than 150 lines: '
                      "remove it from the list", result.stdout)
        self.assertIn('known-long-functions:3: "src/harmony/Gone.cpp: gone" is gone', result.stdout)

    def test_an_unlisted_long_function_fails_beside_listed_ones(self):
        self.plant("core/A.cpp", ["void listed()"] + body(160) + ["void unlisted()"] + body(161))
        self.write_known(["src/core/A.cpp: listed"])
        result = self.run_check("--known", self.known)
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line for line in result.stdout.splitlines() if line.startswith("src/")],
                         ["src/core/A.cpp:163: unlisted is 161 lines long, more than 150: split it"])

    def test_a_missing_source_folder_is_an_error(self):
        result = subprocess.run([sys.executable, SCRIPT, os.path.join(self.folder.name, "nothing")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
