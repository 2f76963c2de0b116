#!/usr/bin/env python3
"""Writes the engine API's internal calls from the binding descriptions.

    generate_bindings.py            regenerate the committed files in place
    generate_bindings.py --check    regenerate into a temporary folder and fail
                                    (exit 1, with a diff) when the committed
                                    files differ or are missing or stale, or
                                    when a hand-written body only does what a
                                    generated one would

The defaults describe the engine itself; the options let tests run the
generator over descriptions of their own.
"""

import argparse
import difflib
import os
import sys
import tempfile

# The tool runs from the source tree: leave no byte-code caches in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bindings_generator import cpp_writer, cs_writer, forwarders  # noqa: E402
from bindings_generator.model import BindingError  # noqa: E402
from bindings_generator.table import read_bindings  # noqa: E402

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def read(bindings_dir, namespace):
    source = os.path.relpath(os.path.abspath(bindings_dir), REPO_ROOT).replace(os.sep, "/")
    return read_bindings(bindings_dir, namespace, source)


def generate(bindings_dir, namespace, include_prefix, bindings=None):
    """{output kind: {file name: text}}."""
    if bindings is None:
        bindings = read(bindings_dir, namespace)
    return {
        "cpp": cpp_writer.write_all(bindings, include_prefix),
        "cs": cs_writer.write_all(bindings),
    }


def _write_folder(folder, files):
    """Writes the files and removes generated files that are no longer produced."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name not in files and _is_generated_name(name):
            os.remove(os.path.join(folder, name))
    for name, text in files.items():
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                if handle.read() == text:
                    continue
        with open(path, "w", encoding="utf-8", newline="\n") as handle:
            handle.write(text)


def _is_generated_name(name):
    return name.endswith((".cpp", ".h", ".gen.cs")) or name == "Sources.cmake"


def _compare_folder(folder, files, label):
    """Lines describing every difference between the folder and the expected files."""
    problems = []
    present = set()
    if os.path.isdir(folder):
        present = {name for name in os.listdir(folder) if _is_generated_name(name)}
    for name in sorted(present - set(files)):
        problems.append("%s/%s is no longer generated; remove it\n" % (label, name))
    for name in sorted(files):
        path = os.path.join(folder, name)
        if name not in present:
            problems.append("%s/%s is missing\n" % (label, name))
            continue
        with open(path, encoding="utf-8") as handle:
            committed = handle.read()
        if committed != files[name]:
            problems.extend(difflib.unified_diff(committed.splitlines(True), files[name].splitlines(True),
                                                 "%s/%s (committed)" % (label, name),
                                                 "%s/%s (generated)" % (label, name)))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bindings", default=os.path.join(REPO_ROOT, "Runtime", "Export", "Bindings"),
                        help="folder of the binding descriptions")
    parser.add_argument("--cpp-out", default=os.path.join(REPO_ROOT, "Runtime", "Export", "Generated"))
    parser.add_argument("--cs-out", default=os.path.join(REPO_ROOT, "Managed", "TorvuEngine", "Generated"))
    parser.add_argument("--namespace", default="TorvuEngine", help="namespace of the managed classes")
    parser.add_argument("--include-prefix", default=cpp_writer.DEFAULT_INCLUDE_PREFIX,
                        help="how the generated sources include their headers")
    parser.add_argument("--sources", default=None,
                        help="folder of the hand-written bodies that --check reads for plain forwarders "
                             "(default: Runtime/Export for the engine's descriptions, none otherwise)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed files instead of writing them, and fail on "
                             "hand-written bodies the generator would write itself")
    args = parser.parse_args(argv)
    default_bindings = os.path.join(REPO_ROOT, "Runtime", "Export", "Bindings")
    if args.sources is None and os.path.abspath(args.bindings) == os.path.abspath(default_bindings):
        args.sources = os.path.join(REPO_ROOT, "Runtime", "Export")

    try:
        bindings = read(args.bindings, args.namespace)
        outputs = generate(args.bindings, args.namespace, args.include_prefix, bindings)
    except BindingError as error:
        sys.stderr.write("error: %s\n" % error)
        return 2

    if args.check:
        # Written out first so that the comparison reads exactly what a
        # regeneration would leave on disk.
        with tempfile.TemporaryDirectory(prefix="torvu-bindings-") as scratch:
            for kind, files in outputs.items():
                _write_folder(os.path.join(scratch, kind), files)
            problems = []
            for kind, folder, label in (("cpp", args.cpp_out, "Runtime/Export/Generated"),
                                        ("cs", args.cs_out, "Managed/TorvuEngine/Generated")):
                regenerated = {}
                for name in outputs[kind]:
                    with open(os.path.join(scratch, kind, name), encoding="utf-8") as handle:
                        regenerated[name] = handle.read()
                problems.extend(_compare_folder(folder, regenerated, label))
        if problems:
            sys.stdout.writelines(problems)
            sys.stdout.write("\nThe generated bindings are out of date: run "
                             "Tools/BindingsGenerator/generate_bindings.py and commit the result.\n")
            return 1
        if args.sources:
            forwards = forwarders.plain_forwarders(bindings, args.sources)
            if forwards:
                sys.stdout.writelines(forwards)
                sys.stdout.write("\nThese bodies only forward: let the generator write them (the table "
                                 "bodies above) and remove the hand-written ones.\n")
                return 1
        return 0

    _write_folder(args.cpp_out, outputs["cpp"])
    _write_folder(args.cs_out, outputs["cs"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
