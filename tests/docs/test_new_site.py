#!/usr/bin/python3
"""Runs the walk-through "A new site" (docs/new_site.md) as written: every
block marked "new_site: run" in order, as one shell script, from the top of a
copy of the repository with the build directory beside it; every block marked
"new_site: output of COMMAND" is the exact output of COMMAND at that point of
the script. The README's walk-through block holds the same commands.

usage: test_new_site.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

MARK = re.compile(r"^<!-- new_site: (run|output of (.*)) -->$")


def blocks(path):
    """The marked blocks of a Markdown file: (kind, command, text)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i])
        i += 1
        if not m:
            continue
        if not lines[i].startswith("```"):
            sys.exit(f"{path}:{i + 1}: a marked block must follow its mark")
        end = lines.index("```", i + 1)
        found.append((m.group(1).split(" ")[0], m.group(2), "\n".join(lines[i + 1:end]) + "\n"))
        i = end + 1
    return found


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    doc = blocks(os.path.join(source, "docs", "new_site.md"))
    commands = "".join(text for kind, _, text in doc if kind == "run")
    readme = [text for kind, _, text in blocks(os.path.join(source, "README.md")) if kind == "run"]
    if readme != [commands]:
        sys.exit("README.md: its walk-through block is not the commands of docs/new_site.md")

    with tempfile.TemporaryDirectory() as top:
        os.symlink(build, os.path.join(top, "build"))
        shutil.copytree(os.path.join(source, "examples"), os.path.join(top, "examples"),
                        ignore=shutil.ignore_patterns("outputs"))
        shutil.copytree(os.path.join(source, "tests", "tools", "met", "data"),
                        os.path.join(top, "tests", "tools", "met", "data"))
        os.makedirs(os.path.join(top, "tools"))
        shutil.copy(os.path.join(source, "tools", "plot"), os.path.join(top, "tools", "plot"))

        # The outputs are written where the script stands when it meets them.
        script = "set -e -o pipefail\n"
        expected = []
        for kind, command, text in doc:
            if kind == "run":
                script += text
            else:
                out = os.path.join(top, f"output_{len(expected)}.txt")
                script += f"{{ {command} ; }} > '{out}' || true\n"
                expected.append((command, out, text))
        run = subprocess.run(["bash", "-c", script], cwd=top, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"the walk-through fails (status {run.returncode}):\n{run.stdout}{run.stderr}")
        failed = False
        for command, out, text in expected:
            got = open(out, encoding="utf-8").read()
            if got != text:
                failed = True
                print(f"the output of {command} differs from the one shown:\n--- shown\n{text}"
                      f"--- printed\n{got}")
        for name in ["lisle_spinup.rst", "lisle_transient.dayout.nc", "lisle_transient.annout.csv",
                     "lisle_transient.overview.png"]:
            if not os.path.isfile(os.path.join(top, "lisle", "outputs", name)):
                failed = True
                print(f"lisle/outputs/{name} is missing")
        if failed:
            sys.exit(1)
    print("the walk-through runs as written")


if __name__ == "__main__":
    main()
