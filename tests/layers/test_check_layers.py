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
    "core/EditorFactory.cpp": ['#include "core/Owner.h"', '#include "ui/Editor.h"'],                    # line 2 refused
    "core/Engine.cpp": ['#include "core/Owner.h"', '', '  #  include "ui/shared/Look.h"'],            # line 3 refused
    "sound/Synth.cpp": ['#include "ui/Editor.h"'],                                                      # line 1 refused
    "chords/Progression.cpp": ['#include "generator/Library.h"', '#include "converter/Midi.h"'],       # line 1 refused
    "generator/Library.cpp": ['#include "chords/Progression.h"', '#include "resources/Pages.h"'],       # allowed
    "ui/Editor.cpp": ['#include "ui/Editor.h"', '#include "generator/Library.h"', '#include "core/Owner.h"'],  # allowed
    # Angle brackets keep the layers as quotes do; the framework's and the library's headers pass.
    "resources/Pages.cpp": ['#include <vector>', '#include <juce_core/juce_core.h>', '#include <model/Page.h>',
                            '#include <chords/Progression.h>', '#include <ui/Editor.h>'],          # lines 4, 5 refused
}
PLANTED = {
    ("src/model/Page.cpp", 3, "core/Owner.h"),
    ("src/core/Owner.h", 2, "generator/Library.h"),
    ("src/core/Engine.cpp", 3, "ui/shared/Look.h"),
    ("src/core/EditorFactory.cpp", 2, "ui/Editor.h"),
    ("src/sound/Synth.cpp", 1, "ui/Editor.h"),
    ("src/chords/Progression.cpp", 1, "generator/Library.h"),
    ("src/resources/Pages.cpp", 4, "chords/Progression.h"),
    ("src/resources/Pages.cpp", 5, "ui/Editor.h"),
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
        self.assertIn('src/resources/Pages.cpp:4: "chords/Progression.h": resources/ includes the higher layer chords/',
                      result.stdout)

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


# The further rules. file -> its lines; a planted line is (text, rule, what the check names).
FURTHER = {
    "tools/Strings.h": ["#pragma once"],
    "model/Relative.cpp": ['#include "../tools/Strings.h"',                                    # lower: allowed
                           ('#include "../ui/Editor.h"', "relative-include", "../ui/Editor.h"),
                           '#include "./Relative.h"'],
    "ui/Relative.cpp": ['#include "../core/Owner.h"', '#include "../generator/Library.h"'],  # allowed
    "sound/Knob.h": ["#pragma once", "",
                     ("class Knob : public juce::Slider,", "component", "Knob derives from juce::Slider"),
                     "             private juce::Timer", "{", "};"],
    "tools/Round.h": [("struct Round final : private juce::Timer, public TextButton {};", "component",
                       "Round derives from juce::TextButton"),
                      "enum class Shape : int { round, square };",
                      "class Holder : public juce::ActionBroadcaster, public std::vector<juce::Component*> {};"],
    "core/Fancy.h": [("class Fancy : public Knob", "component", "Fancy derives from Knob"), "{", "};",
                     "// class Commented : public juce::Component {};"],
    "tools/Paint.cpp": ['#include "tools/Paint.h"', "",
                        ("void paintIt (juce::Graphics& g, int)", "component", "draws with juce::Graphics"),
                        "{", "    // juce::Graphics in a comment", '    auto s = "juce::Graphics";', "}"],
    "ui/View.h": ["class View : public juce::Component, public Knob", "{",
                  "    void paint (juce::Graphics& g) override;",
                  "    juce::TextButton ok;", "    std::unique_ptr<juce::ImageComponent> picture;",
                  "    juce::Point<int> mouse = juce::Desktop::getMousePosition();", "};"],        # allowed
    # Components held or made outside ui/; pointers, references and nested names are not.
    "generator/Dialog.cpp": [
        "struct Dialog", "{",
        ("    juce::TextButton button;", "component", "holds a juce::TextButton (button)"),
        ("    juce::TextButton ok { \"OK\" }, cancel { \"Cancel\" };", "component", "holds a juce::TextButton (ok)"),
        ("    std::unique_ptr<juce::ImageComponent> picture;", "component",
         "holds a juce::ImageComponent in unique_ptr (picture)"),
        ("    juce::OwnedArray<juce::Label> labels;", "component", "holds a juce::Label in OwnedArray (labels)"),
        ("    Knob knob;", "component", "holds a Knob (knob)"),
        "    juce::Component* parent = nullptr;",
        "    juce::Label& title;",
        "    juce::Component::SafePointer<juce::Component> shownOver;",
        "    std::vector<juce::Component*> children;",
        "};", "",
        ("static juce::Label sharedLabel;", "component", "holds a static juce::Label (sharedLabel)"), "",
        "void build (Dialog& d, juce::Component& owner)", "{",
        ("    auto* b = new juce::TextButton (\"OK\");", "component", "makes a juce::TextButton"),
        ("    auto label = std::make_unique<juce::Label>();", "component", "makes a juce::Label"),
        "    d.button.setColour (juce::TextButton::buttonColourId, {});",
        "    if (auto* t = dynamic_cast<juce::TextButton*> (d.parent))",
        "        owner.addAndMakeVisible (t);",
        "    // juce::TextButton commented;",
        "}",
    ],
    # Asking juce::Desktop for the mouse or a window, directly or through its instance.
    "chords/Menus.cpp": [
        "void open()", "{",
        ("    const auto mouse = juce::Desktop::getMousePosition();", "component",
         "asks juce::Desktop for the mouse (getMousePosition)"),
        ("    auto* first = juce::Desktop::getInstance().getComponent (0);", "component",
         "asks juce::Desktop for a window (getComponent)"),
        "    auto& desktop = juce::Desktop::getInstance();",
        ("    const int windows = desktop.getNumComponents();", "component",
         "asks juce::Desktop for a window (getNumComponents)"),
        "    desktop.setGlobalScaleFactor (1.0f);",
        "}",
    ],
    "generator/Gen.cpp": [('#include "core/PluginModel.h"', "plugin-model", "core/PluginModel.h"),
                          '#include "core/ModelMessages.h"'],
    "chords/Chords.cpp": [('#include "../core/PluginModel.h"', "plugin-model", "../core/PluginModel.h")],
    "core/Other.cpp": ['#include "core/PluginModel.h"'],                                              # allowed
    # Headers that reach the plug-in model: any subsystem file including one is refused.
    "core/PluginProcessor.h": ["#pragma once", '#include "core/PluginModel.h"'],
    "core/PluginModelInternals.h": ["#pragma once", '#include "PluginProcessor.h"'],
    "core/ModelMessages.h": ["#pragma once", '#include "tools/Strings.h"'],
    "library/Scan.cpp": [('#include "core/PluginProcessor.h"', "plugin-model", "core/PluginProcessor.h"),
                         ('#include "core/PluginModelInternals.h"', "plugin-model", "core/PluginModelInternals.h"),
                         '#include "core/ModelMessages.h"'],
    "converter/Convert.cpp": [('#include <core/PluginModel.h>', "plugin-model", "core/PluginModel.h"),
                              "#include <juce_core/juce_core.h>"],
    "sound/Reach.h": ["#pragma once", ('#include <core/PluginModelInternals.h>', "plugin-model",
                                       "core/PluginModelInternals.h")],
    "sound/Reach.cpp": [('#include "sound/Reach.h"', "plugin-model", "sound/Reach.h")],
    "model/Model.cpp": [
        "void Model::send (ModelMessageList& messages, juce::PopupMenu& menu)", "{",
        ('    sendActionMessage ("reset");', "message-literal", 'sendActionMessage ("reset")'),
        "    sendActionMessage (ModelMessages::reset);",
        ('    addMessage (messages, "lengthChange");', "message-literal", 'addMessage ("lengthChange")'),
        ('    postMessage ("page" + juce::String (3));', "message-literal", 'postMessage ("page")'),
        ('    sendActionMessage (juce::String ("wrapped"));', "message-literal", 'sendActionMessage ("wrapped")'),
        ('    messages.add (this, "modeChange");', "message-literal", 'messages.add ("modeChange")'),
        "    messages.add (this, ModelMessages::modeChange);",
        '    menu.add (1, "Item");',
        '    // sendActionMessage ("commented");',
        '    log ("sendActionMessage (\\"quoted\\")");',
        "}", "",
        "void Model::actionListenerCallback (const juce::String& text)", "{",
        ('    if (text == "activeChange")', "message-literal", 'text == "activeChange"'),
        "        return;",
        ('    if ("modeChange" != text || text.startsWith ("pm"))', "message-literal", '"modeChange" != text'),
        "        return;",
        "    if (text == ModelMessages::reset)",
        "        return;",
        "}", "",
        "void Model::onMessage (const juce::String& message, int from) const", "{",
        ('    handled = message.equalsIgnoreCase ("doReset");', "message-literal",
         'message.equalsIgnoreCase ("doReset")'),
        "}", "",
        "bool Model::parse (const juce::String& text)", "{",
        '    return text == "on";',                                                                  # not a listener
        "}", "",
        "void Model::listen()", "{",
        ("    broadcaster.onMessage = [this] (const juce::String& message) { return message == \"x\"; };",
         "message-literal", 'message == "x"'),
        "}",
    ],
}
FURTHER_PLANTED = {(f"src/{file}", number, rule, what)
                   for file, lines in FURTHER.items()
                   for number, line in enumerate(lines, 1) if isinstance(line, tuple)
                   for text, rule, what in [line]}
# A line may break two rules: the second finding of a planted line.
FURTHER_PLANTED.add(("src/model/Model.cpp", 19, "message-literal", 'text.startsWith ("pm")'))


class CheckFurtherRulesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.folder.name, "src")
        self.known = os.path.join(self.folder.name, "known-violations")
        self.write(self.known, [])

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, lines):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as text:
            text.write("".join(line + "\n" for line in lines))

    def plant(self, with_findings=True):
        for name, lines in FURTHER.items():
            self.write(os.path.join(self.src, name),
                       [(line[0] if with_findings else "") if isinstance(line, tuple) else line for line in lines])

    def run_check(self, *options):
        return subprocess.run([sys.executable, SCRIPT, *options, self.src], capture_output=True, text=True,
                              cwd=self.folder.name)

    def check(self):
        return self.run_check("--known", self.known)

    def test_names_every_planted_finding_and_nothing_else(self):
        self.plant()
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        named = [line.split(": ", 1) for line in result.stdout.splitlines() if line.startswith("src/")]
        self.assertEqual(sorted(place for place, _ in named),
                         sorted(f"{file}:{number}" for file, number, _, _ in FURTHER_PLANTED))
        for file, number, _, what in FURTHER_PLANTED:
            self.assertTrue(any(place == f"{file}:{number}" and what in rest for place, rest in named), what)
        self.assertIn('src/model/Relative.cpp:2: "../ui/Editor.h": a relative include reaches ui/Editor.h', result.stdout)
        self.assertIn('src/generator/Gen.cpp:1: "core/PluginModel.h": a subsystem includes the plug-in model', result.stdout)
        self.assertIn('src/library/Scan.cpp:2: "core/PluginModelInternals.h": a subsystem includes a header that '
                      'reaches the plug-in model (core/PluginModelInternals.h -> core/PluginProcessor.h -> '
                      'core/PluginModel.h)', result.stdout)
        self.assertIn("src/chords/Menus.cpp:3: asks juce::Desktop for the mouse (getMousePosition): the mouse and the "
                      "windows belong to the views; ask the UserInteraction seam", result.stdout)

    def test_passes_without_the_planted_lines(self):
        self.plant(with_findings=False)
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_list_by_rule_and_counts(self):
        self.plant()
        for rule in ("relative-include", "component", "plugin-model", "message-literal"):
            result = self.run_check("--list", "--rule", rule)
            self.assertEqual(result.stdout.splitlines(),
                             sorted({f"{file}: {what}" for file, _, r, what in FURTHER_PLANTED if r == rule}), rule)
        result = self.run_check("--counts")
        self.assertEqual(result.stdout.splitlines(), ["layers: 0", "relative-include: 1", "component: 15",
                                                      "plugin-model: 7", "message-literal: 10"])


if __name__ == "__main__":
    unittest.main()
