#!/usr/bin/env python3
"""Fails when a file includes a header of a library its target does not link.

Each folder of the engine is one library, and a library links only the layers
below it. A header that includes upward compiles anyway (every include is
rooted at the repository root), so only this check stops an upward include
from coming back. The build writes the targets, their sources and their links
to <build>/TorvuTargets.txt; a file belongs to the targets that list it, a
header to the targets that list its source, or else to the library whose
folder holds it.

Two more rules keep the seams honest:
- A hook table (Runtime/Utilities/Hooks.h) is how a lower layer reaches one
  above it. A library that installs a table declared by a library that links
  it (or by itself) fills a seam nobody needs: the declaring side can call
  the function directly. Tables that only tests and tools install are test
  seams and pass. The same holds for a service (Runtime/Utilities/Service.h,
  installed with InstallService<Name>).
- A library links only what it includes: a link to a library none of its
  files includes is a dependency that only hides the layering.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
CODE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.cc', '.inl')
SCANNED_ROOTS = ('Runtime', 'PlatformDependent', 'External', 'Tools', 'Tests', 'Fixtures', 'bench', 'fuzz')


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


# A plain struct (the form every hook table takes).
STRUCT = re.compile(r'^struct[ \t]+(\w+)[ \t]*$\n\{', re.M)
# A class at namespace level (the form every service takes).
SERVICE = re.compile(r'^class[ \t]+(\w+)[ \t]*$\n\{', re.M)
TABLE_USE = r'(?:GetHook\(\s*&|GetInstalledHooks<|InstallHooks<|ScopedHooks<)\s*(?:\w+::)*%s\b'
VARIABLE = r'(?:\w+::)*%s\s+(\w+)\s*(?:=|;|\{)'
# A function handing out a table: `const MusicTrackHooks& GetMusicTrackHooks()`.
ACCESSOR = r'\b%s\s*&\s*(\w+)\s*\(\s*\)'


COMMENT = re.compile(r'//[^\n]*')


def read(root, path):
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        return f.read()


def read_code(root, path):
    """The file without its line comments (examples in comments install nothing)."""
    return COMMENT.sub('', read(root, path))


def library_owners(targets, owned, path):
    return {name for name in owned.owners(path) if targets[name].is_library}


def check_tables(root, targets, files):
    """Tables installed by a library their declaring library already links."""
    owned = Ownership(targets)
    cache = {}
    texts = {path: read_code(root, path) for path in files}
    installers = [path for path, text in texts.items() if 'InstallHooks(' in text]
    problems = []
    for header in sorted(p for p in files if p.endswith(('.h', '.hpp'))):
        declarers = library_owners(targets, owned, header)
        if not declarers:
            continue
        for match in STRUCT.finditer(texts[header]):
            name = match.group(1)
            use = re.compile(TABLE_USE % name)
            if not any(use.search(text) for text in texts.values()):
                continue
            variable = re.compile(VARIABLE % name)
            accessor = re.compile(ACCESSOR % name)
            accessors = {a for text in texts.values() for a in accessor.findall(text)}
            for path in installers:
                text = texts[path]
                names = variable.findall(text)
                installs = any(re.search(r'InstallHooks\(\s*&?%s\s*\)' % re.escape(v), text) for v in names)
                installs = installs or any(re.search(r'InstallHooks\(\s*&\s*%s\(\s*\)\s*\)' % re.escape(a), text)
                                           for a in accessors)
                if not installs:
                    continue
                for installer in sorted(library_owners(targets, owned, path)):
                    for declarer in sorted(declarers):
                        if installer in reachable(targets, declarer, cache):
                            problems.append('%s: table %s (%s) is installed by %s in %s, which %s links: call it directly'
                                            % (header, name, declarer, installer, path, declarer))
        for match in SERVICE.finditer(texts[header]):
            name = match.group(1)
            install = re.compile(r'InstallService<\s*(?:\w+::)*%s\s*>\s*\(' % re.escape(name))
            for path, text in texts.items():
                if not install.search(text):
                    continue
                for installer in sorted(library_owners(targets, owned, path)):
                    for declarer in sorted(declarers):
                        if installer in reachable(targets, declarer, cache):
                            problems.append('%s: service %s (%s) is installed by %s in %s, which %s links: call it directly'
                                            % (header, name, declarer, installer, path, declarer))
    return problems


def check_links(root, targets, files):
    """Libraries linking a library none of their files includes."""
    owned = Ownership(targets)
    included = {}
    for path in files:
        includers = library_owners(targets, owned, path)
        if not includers:
            continue
        providers = set()
        for match in INCLUDE.finditer(read(root, path)):
            header = match.group(1)
            if os.path.isfile(os.path.join(root, header)):
                providers |= owned.owners(header)
        for includer in includers:
            included.setdefault(includer, set()).update(providers)
    problems = []
    for name in sorted(targets):
        target = targets[name]
        if not target.is_library or not target.sources:
            continue
        for link in target.links:
            dep = bare(link)
            if dep not in targets or not targets[dep].is_library or not targets[dep].sources:
                continue
            if dep not in included.get(name, set()):
                problems.append('%s links %s but includes none of its headers' % (name, dep))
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
    files = sorted(code_files(args.root))
    tables = check_tables(args.root, targets, files)
    for p in tables:
        print(p)
    print('%d hook tables that cross no layer' % len(tables))
    links = check_links(args.root, targets, files)
    for p in links:
        print(p)
    print('%d links to libraries never included' % len(links))
    return 1 if problems or tables or links else 0


if __name__ == '__main__':
    sys.exit(main())
