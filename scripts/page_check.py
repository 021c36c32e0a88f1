"""The check of a generated docs/ page: the page made again against the one
stored, line by line, naming the first difference."""

import os


def page_is_current(root, page, fresh, script):
    """0 when docs/PAGE of the tree at root holds the lines fresh, else 1
    after saying what differs and how to regenerate it with script."""
    stored_path = os.path.join(root, "docs", page)
    regenerate = f"/usr/bin/python3 scripts/{script} BUILD_DIR"
    if not os.path.isfile(stored_path):
        print(f"docs/{page} is missing\nwrite it with {regenerate}")
        return 1
    with open(stored_path) as f:
        stored = f.read().split("\n")
    for i, (s, n) in enumerate(zip(stored, fresh)):
        if s != n:
            print(f"docs/{page} is not current: line {i + 1} differs\n  stored:    {s}\n"
                  f"  generated: {n}\nregenerate with {regenerate}")
            return 1
    if len(stored) != len(fresh):
        print(f"docs/{page} is not current: {len(stored)} lines stored, {len(fresh)} generated")
        return 1
    print(f"docs/{page} is current")
    return 0
