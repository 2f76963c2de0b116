#!/usr/bin/env python3
"""The layering check on a small tree: upward includes fail, downward pass."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_layers.py')

MANIFEST = """target TorvuLow STATIC_LIBRARY
sources Runtime/Low/Low.cpp
links
interface
target TorvuMid STATIC_LIBRARY
sources Runtime/Mid/Mid.cpp
links TorvuLow
interface TorvuLow
target TorvuHigh STATIC_LIBRARY
sources Runtime/High/High.cpp
links link-only:TorvuMid
interface link-only:TorvuMid
target HighTests EXECUTABLE
sources Tests/High/HighTests.cpp
links TorvuHigh
interface
"""


def run_case(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        manifest = os.path.join(root, 'TorvuTargets.txt')
        with open(manifest, 'w') as f:
            f.write(MANIFEST)
        result = subprocess.run([sys.executable, CHECK, '--root', root, '--manifest', manifest],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


BASE = {
    'Runtime/Low/Low.h': '#pragma once\n',
    'Runtime/Low/Low.cpp': '#include "Runtime/Low/Low.h"\n',
    'Runtime/Low/Flags.h': '#pragma once\n',
    'Runtime/Mid/Mid.h': '#pragma once\n#include "Runtime/Low/Flags.h"\n',
    'Runtime/Mid/Mid.cpp': '#include "Runtime/Mid/Mid.h"\n#include "Runtime/Low/Low.h"\n',
    'Runtime/High/High.cpp': '#include "Runtime/Mid/Mid.h"\n',
    'Tests/High/HighTests.cpp': '#include "Runtime/High/High.h"\n',
    'Runtime/High/High.h': '#pragma once\n',
}

CASES = [
    # (name, extra or replaced files, expected exit code, text the report must hold)
    ('downward includes pass', {}, 0, '0 includes'),
    ('a header including upward fails', {'Runtime/Low/Flags.h': '#include "Runtime/Mid/Mid.h"\n'}, 1,
     'Runtime/Low/Flags.h:1: includes Runtime/Mid/Mid.h (TorvuMid), which TorvuLow does not link'),
    ('a source including upward fails', {'Runtime/Low/Low.cpp': '\n#include "Runtime/High/High.h"\n'}, 1,
     'Runtime/Low/Low.cpp:2: includes Runtime/High/High.h (TorvuHigh)'),
    ('a private link is not passed on', {'Tests/High/HighTests.cpp': '#include "Runtime/Mid/Mid.h"\n'}, 1,
     'which HighTests does not link'),
    ('public links are passed on', {'Runtime/High/High.h': '#include "Runtime/Mid/Mid.h"\n',
                                    'Runtime/Mid/Mid.cpp': '#include "Runtime/Low/Low.h"\n'}, 0, '0 includes'),
]


def main():
    failures = 0
    for name, extra, expected_code, expected_text in CASES:
        files = dict(BASE)
        files.update(extra)
        code, out = run_case(files)
        if code != expected_code or expected_text not in out:
            failures += 1
            print('FAIL %s: exit %d, output:\n%s' % (name, code, out))
    passed = len(CASES) - failures
    print('%d passed, %d failed' % (passed, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
