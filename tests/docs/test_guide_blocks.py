#!/usr/bin/python3
"""Runs the marked blocks of a page of the guide (or of the README) as written,
in order, as one shell script (as a reader would type them in one terminal),
from the top of a scratch copy of the repository's examples with the build
directory beside it. A mark is an HTML comment on the line before a fenced
block:

  <!-- run -->                    the block's shell commands are run
  <!-- run: python in DIR -->     the block is run by Debian's Python 3 in DIR,
                                  with the build tree's package on its path
  <!-- run: R in DIR -->          the block is run by Rscript in DIR, with the
                                  build tree's R package in its library path
  <!-- run: file NAME -->         the block is the file NAME, written there
  <!-- run: output of COMMAND --> the block is the exact standard output of
                                  COMMAND at that point of the script

A failure names the page, the line of the block and what the script printed.

usage: test_guide_blocks.py SOURCE_DIR BUILD_DIR PAGE
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

MARK = re.compile(r"^<!-- run(?:: (?:(python|R) in (\S+)|file (\S+)|output of (.*)))? -->$")
END = "PINDOR_GUIDE_BLOCK_END"
LIMIT = 600  # s, for the blocks of a page
INTERPRETERS = {"python": "/usr/bin/python3", "R": "Rscript"}


def blocks(path):
    """The marked blocks of a Markdown file: (line, kind, argument, text)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    for i, line in enumerate(lines):
        m = MARK.match(line)
        if not m:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            sys.exit(f"{path}:{i + 1}: a marked block must follow its mark")
        end = lines.index("```", i + 2)
        text = "\n".join(lines[i + 2:end]) + "\n"
        if m.group(4) is not None:
            found.append((i + 2, "output", m.group(4), text))
        elif m.group(3) is not None:
            found.append((i + 2, "file", m.group(3), text))
        elif m.group(1) is not None:
            found.append((i + 2, m.group(1), m.group(2), text))
        else:
            found.append((i + 2, "sh", None, text))
    return found


def scratch(source, build, top):
    """The examples, the raw weather of the tests and the plot tool beside the build."""
    os.symlink(build, os.path.join(top, "build"))
    shutil.copytree(os.path.join(source, "examples"), os.path.join(top, "examples"),
                    ignore=shutil.ignore_patterns("outputs"))
    os.makedirs(os.path.join(top, "examples", "outputs"))
    shutil.copytree(os.path.join(source, "tests", "tools", "met", "data"),
                    os.path.join(top, "tests", "tools", "met", "data"))
    os.makedirs(os.path.join(top, "tools"))
    shutil.copy(os.path.join(source, "tools", "plot"), os.path.join(top, "tools", "plot"))


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    page = sys.argv[3]
    found = blocks(os.path.join(source, page))
    if not found:
        sys.exit(f"{page}: no marked block")

    with tempfile.TemporaryDirectory() as top:
        scratch(source, build, top)
        state = os.path.join(top, ".block")
        # The outputs are written where the script stands when it meets them.
        script = "set -e -o pipefail\n"
        expected = []
        for line, kind, arg, text in found:
            script += f"echo {line} > '{state}'\n"
            if kind == "sh":
                script += text
            elif kind in INTERPRETERS:
                script += f"(cd '{arg}' && {INTERPRETERS[kind]} - <<'{END}'\n{text}{END}\n)\n"
            elif kind == "file":
                script += f"cat > '{arg}' <<'{END}'\n{text}{END}\n"
            else:
                out = os.path.join(top, f".output_{len(expected)}")
                script += f"( {arg} ) > '{out}' || true\n"
                expected.append((line, arg, out, text))
        env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"),
                   R_LIBS=os.path.join(build, "r", "lib"), LC_ALL="C.UTF-8")
        # A session of its own, so that a block that hangs ends with all it started.
        run = subprocess.Popen(["bash", "-c", script], cwd=top, env=env, text=True,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
        try:
            stdout, stderr = run.communicate(timeout=LIMIT)
            status = run.returncode
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            stdout, stderr = run.communicate()
            status = f"not ended after {LIMIT} s"
        if status != 0:
            line = int(open(state, encoding="utf-8").read())
            text = next(t for l, _, _, t in found if l == line)
            sys.exit(f"{page}:{line}: the block fails (status {status}):\n{text}"
                     f"--- it printed\n{stdout}{stderr}")
        failed = False
        for line, command, out, text in expected:
            got = open(out, encoding="utf-8").read()
            if got != text:
                failed = True
                print(f"{page}:{line}: the output of {command} differs from the one shown:\n"
                      f"--- shown\n{text}--- printed\n{got}")
        if failed:
            sys.exit(1)
    print(f"{page}: {len(found)} blocks run as written")


if __name__ == "__main__":
    main()
