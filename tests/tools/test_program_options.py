#!/usr/bin/python3
"""The command line every program shares: --help and -h, --version, and the
refusal of an unknown option with one line on standard error before any file
is opened or written; a word that looks like an option is never a file name.

Usage: test_program_options.py VERSION NAME=PATH...   (the programs as built)
"""
import os
import subprocess
import sys
import tempfile
import unittest

VERSION = ""
PROGRAMS = {}  # name -> the command that starts it


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=60)


class ProgramOptions(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_help_and_version(self):
        for name, command in PROGRAMS.items():
            with self.subTest(name):
                helped = run(command + ["--help"], self.dir)
                self.assertEqual((helped.returncode, helped.stderr), (0, ""))
                self.assertIn("usage", helped.stdout.lower())
                self.assertEqual(run(command + ["-h"], self.dir).stdout, helped.stdout)
                version = run(command + ["--version"], self.dir)
                self.assertEqual((version.returncode, version.stderr), (0, ""))
                self.assertRegex(version.stdout, rf"^{name} {VERSION}( \(model version [0-9.]+\))?\n$")
                self.assertEqual(os.listdir(self.dir), [])

    def test_an_unknown_option_is_refused_before_any_file(self):
        for name, command in PROGRAMS.items():
            cases = [["--bogus"], ["missing.ini", "--bogus"], ["--bogus", "--help"]]
            if name == "pindor-batch":
                cases += [["merge", "missing", "--bogus"], ["slurm", "m.csv", "--bogus"]]
            if name == "pindor-met":
                cases += [["netcdf", "missing.nc", "--bogus"]]
            for args in cases:
                with self.subTest(name, args=args):
                    r = run(command + args, self.dir)
                    self.assertEqual((r.returncode, r.stdout, r.stderr),
                                     (1, "", f"Error: unknown option --bogus; see {name} --help\n"))
                    self.assertEqual(os.listdir(self.dir), [])

    def test_the_value_of_an_option_may_look_like_one(self):
        # pindor --set takes the next word whatever it is; its own check refuses it.
        r = run(PROGRAMS["pindor"] + ["run.ini", "--set", "--bogus"], self.dir)
        self.assertEqual((r.returncode, r.stderr), (1, "Error: --set --bogus: a setting is NAME=VALUE\n"))

    def test_the_document_generators_take_no_option_for_their_file(self):
        for name in ("pindor-inputs-doc", "pindor-outputs-doc"):
            for word in ("--version", "--help", "-x"):
                with self.subTest(name, word=word):
                    r = run(PROGRAMS[name] + [word], self.dir)
                    self.assertEqual(os.listdir(self.dir), [])
                    if word == "-x":
                        self.assertEqual((r.returncode, r.stdout, r.stderr),
                                         (1, "", f"Error: unknown option -x; see {name} --help\n"))
                    else:
                        self.assertEqual(r.returncode, 0)


if __name__ == "__main__":
    VERSION = sys.argv[1]
    for arg in sys.argv[2:]:
        name, path = arg.split("=", 1)
        PROGRAMS[name] = ["/usr/bin/python3", path] if name == "pindor-plot" else [path]
    unittest.main(argv=sys.argv[:1], verbosity=2)
