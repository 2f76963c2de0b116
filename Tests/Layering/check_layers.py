#!/usr/bin/env python3
"""Fails when a file includes a header of a library its target does not link.

Each folder of the engine is one library, and a library links only the layers
below it. A header that includes upward compiles anyway (every include is
rooted at the repository root), so only this check stops an upward include
from coming back. The build writes the targets, their sources and their links
to <build>/TorvuTargets.txt; a file belongs to the targets that list it, a
header to the targets that list its source, or else to the library whose
folder holds it.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
CODE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.cc', '.inl')
SCANNED_ROOTS = ('Runtime', 'PlatformDependent', 'External', 'Tools', 'Tests', 'bench', 'fuzz')


class Target:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.sources = []
        self.links = []
        self.interface = []

    @property
    def is_library(self):
        return self.kind in ('STATIC_LIBRARY', 'OBJECT_LIBRARY', 'SHARED_LIBRARY')


def read_manifest(path):
    targets = {}
    current = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            key, _, rest = line.rstrip('\n').partition(' ')
            words = rest.split()
            if key == 'target':
                current = Target(words[0], words[1])
                targets[current.name] = current
            elif key == 'sources':
                current.sources = [w for w in words if not os.path.isabs(w) and not w.startswith('..')]
            elif key == 'links':
                current.links = words
            elif key == 'interface':
                current.interface = words
    return targets


def bare(link):
    return link[len('link-only:'):] if link.startswith('link-only:') else link


def reachable(targets, name, cache):
    """The target itself, what it links, and what those pass on to it."""
    if name in cache:
        return cache[name]
    seen = {name}
    stack = [bare(l) for l in targets[name].links if bare(l) in targets]
    while stack:
        dep = stack.pop()
        if dep in seen:
            continue
        seen.add(dep)
        stack.extend(l for l in targets[dep].interface
                     if not l.startswith('link-only:') and l in targets)
    cache[name] = seen
    return seen


def home_folder(target):
    folders = [os.path.dirname(s) for s in target.sources]
    if not folders:
        return None
    common = os.path.commonpath(folders)
    return common or None


class Ownership:
    def __init__(self, targets):
        self.by_file = {}
        self.library_homes = {}
        for t in targets.values():
            for s in t.sources:
                self.by_file.setdefault(s, set()).add(t.name)
            home = home_folder(t)
            if t.is_library and home:
                self.library_homes.setdefault(home, set()).add(t.name)

    def owners(self, path):
        if path in self.by_file:
            return self.by_file[path]
        stem = os.path.splitext(path)[0]
        for suffix in ('.cpp', '.c', '.cc'):
            if stem + suffix in self.by_file:
                return self.by_file[stem + suffix]
        folder = os.path.dirname(path)
        while folder:
            if folder in self.library_homes:
                return self.library_homes[folder]
            folder = os.path.dirname(folder)
        return set()


def code_files(root):
    for top in SCANNED_ROOTS:
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            for name in files:
                if name.endswith(CODE_SUFFIXES):
                    full = os.path.join(dirpath, name)
                    yield os.path.relpath(full, root)


def check(root, targets):
    owned = Ownership(targets)
    cache = {}
    problems = []
    for path in sorted(code_files(root)):
        includers = owned.owners(path)
        if not includers:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            if not os.path.isfile(os.path.join(root, header)):
                continue
            providers = owned.owners(header)
            if not providers:
                continue
            line = text.count('\n', 0, match.start()) + 1
            for includer in sorted(includers):
                allowed = reachable(targets, includer, cache)
                if not providers & allowed:
                    problems.append('%s:%d: includes %s (%s), which %s does not link'
                                    % (path, line, header, ' or '.join(sorted(providers)), includer))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', required=True, help='the repository root')
    parser.add_argument('--manifest', required=True, help='<build>/TorvuTargets.txt')
    args = parser.parse_args()
    targets = read_manifest(args.manifest)
    if not targets:
        print('no targets in %s' % args.manifest)
        return 1
    problems = check(args.root, targets)
    for p in problems:
        print(p)
    print('%d includes that cross layers upward' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
