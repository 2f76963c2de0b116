#!/usr/bin/env python3
"""Fails when Bullet leaks out of the physics kit.

Only the kit's sources (and its white-box tests) may include Bullet's headers
or the kit's internal header; the kit's public headers may neither include
them nor name a Bullet type, so that code including the kit never sees
Bullet. The bare-Bullet benchmark is the one outside user of Bullet itself.
"""
import argparse
import os
import re
import sys

KIT = 'External/PhysicsKit'
KIT_TESTS = 'Tests/External/PhysicsKit'
INTERNAL = KIT + '/PhysicsKitInternal.h'
# Code that may include Bullet's headers and the internal header.
ALLOWED = (KIT + '/', KIT_TESTS + '/')
BARE_BULLET = ('bench/PhysicsBulletBench.cpp',)

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.M)
BULLET_HEADER = re.compile(r'^(bt[A-Z]\w*\.h|Bullet\w*/|BulletCollision|BulletDynamics|LinearMath)')
BULLET_NAME = re.compile(r'\bbt[A-Z]\w*')
CODE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.cc', '.inl')
SCANNED_ROOTS = ('Runtime', 'PlatformDependent', 'External', 'Tools', 'Tests', 'bench', 'fuzz')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def problems(root):
    found = []
    for top in SCANNED_ROOTS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(CODE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                includes = INCLUDE.findall(text)
                inside = rel.startswith(ALLOWED)
                public_kit_header = rel.startswith(KIT + '/') and rel.endswith('.h') and rel != INTERNAL
                for inc in includes:
                    if BULLET_HEADER.match(inc) and (public_kit_header or not (inside or rel in BARE_BULLET)):
                        found.append('%s includes Bullet (%s)' % (rel, inc))
                    if inc == INTERNAL and (public_kit_header or not inside):
                        found.append('%s includes the kit\'s internal header' % rel)
                if public_kit_header:
                    names_used = sorted(set(BULLET_NAME.findall(strip_comments(text))))
                    if names_used:
                        found.append('%s names Bullet types: %s' % (rel, ', '.join(names_used)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    args = parser.parse_args()
    found = problems(args.root)
    for line in found:
        print(line)
    if found:
        print('%d place(s) where Bullet leaks out of the physics kit' % len(found))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
