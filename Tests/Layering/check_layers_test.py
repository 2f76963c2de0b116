#!/usr/bin/env python3
"""The layering check on a small tree: upward includes, hook tables that cross no
layer and links to libraries never included fail; the rest passes."""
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

LOW_HOOKS = '#pragma once\n\nstruct LowHooks\n{\n    void (*run)() = nullptr;\n};\n'
CALLS_LOW_HOOKS = ('#include "Runtime/Low/LowHooks.h"\n'
                   'void Run()\n{\n    if (void (*run)() = GetHook(&LowHooks::run))\n        run();\n}\n')
INSTALLS_LOW_HOOKS = ('void Ran()\n{\n}\n'
                      'void Install()\n{\n    static const LowHooks kHooks = {&Ran};\n    InstallHooks(&kHooks);\n}\n')

LOW_SERVICE = '#pragma once\n\nclass LowService\n{\npublic:\n    virtual void Run() {}\n};\n'
INSTALLS_LOW_SERVICE = ('class Ran : public LowService\n{\n};\n'
                        'void Install()\n{\n    static Ran ran;\n    InstallService<LowService>(&ran);\n}\n')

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
    ('a table installed from the layer above passes',
     {'Runtime/Low/LowHooks.h': LOW_HOOKS, 'Runtime/Low/Low.cpp': CALLS_LOW_HOOKS,
      'Runtime/High/High.cpp': '#include "Runtime/Mid/Mid.h"\n#include "Runtime/Low/LowHooks.h"\n' + INSTALLS_LOW_HOOKS},
     0, '0 hook tables'),
    ('a table only tests install is a test seam',
     {'Runtime/High/HighHooks.h': LOW_HOOKS.replace('LowHooks', 'HighHooks'),
      'Runtime/High/High.cpp': '#include "Runtime/Mid/Mid.h"\n' + CALLS_LOW_HOOKS.replace('Low', 'High'),
      'Tests/High/HighTests.cpp': '#include "Runtime/High/HighHooks.h"\n' + INSTALLS_LOW_HOOKS.replace('Low', 'High')},
     0, '0 hook tables'),
    ('a table installed by its own library fails',
     {'Runtime/Low/LowHooks.h': LOW_HOOKS,
      'Runtime/Low/Low.cpp': CALLS_LOW_HOOKS + INSTALLS_LOW_HOOKS},
     1, 'table LowHooks (TorvuLow) is installed by TorvuLow in Runtime/Low/Low.cpp, which TorvuLow links'),
    ('a table installed by a library the declaring one links fails',
     {'Runtime/Mid/MidHooks.h': LOW_HOOKS.replace('LowHooks', 'MidHooks'),
      'Runtime/Mid/Mid.cpp': '#include "Runtime/Low/Low.h"\n' + CALLS_LOW_HOOKS.replace('Low', 'Mid'),
      'Runtime/Low/Low.cpp': '#include "Runtime/Low/Low.h"\n' + INSTALLS_LOW_HOOKS.replace('LowHooks', 'MidHooks')},
     1, 'table MidHooks (TorvuMid) is installed by TorvuLow in Runtime/Low/Low.cpp, which TorvuMid links'),
    ('a table handed out by a function counts as installed',
     {'Runtime/Low/LowHooks.h': LOW_HOOKS + 'const LowHooks& GetLowHooks();\n',
      'Runtime/Low/Low.cpp': CALLS_LOW_HOOKS + 'void Install()\n{\n    InstallHooks(&GetLowHooks());\n}\n'},
     1, 'table LowHooks (TorvuLow) is installed by TorvuLow'),
    ('a service installed from the layer above passes',
     {'Runtime/Low/LowService.h': LOW_SERVICE,
      'Runtime/High/High.cpp': '#include "Runtime/Mid/Mid.h"\n#include "Runtime/Low/LowService.h"\n' + INSTALLS_LOW_SERVICE},
     0, '0 hook tables'),
    ('a service installed by a library the declaring one links fails',
     {'Runtime/Mid/MidService.h': LOW_SERVICE.replace('LowService', 'MidService'),
      'Runtime/Low/Low.cpp': '#include "Runtime/Low/Low.h"\n' + INSTALLS_LOW_SERVICE.replace('LowService', 'MidService')},
     1, 'service MidService (TorvuMid) is installed by TorvuLow in Runtime/Low/Low.cpp, which TorvuMid links'),
    ('a link to a library never included fails',
     {'Runtime/Mid/Mid.h': '#pragma once\n', 'Runtime/Mid/Mid.cpp': '#include "Runtime/Mid/Mid.h"\n'}, 1,
     'TorvuMid links TorvuLow but includes none of its headers'),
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
