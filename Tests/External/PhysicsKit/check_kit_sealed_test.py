#!/usr/bin/env python3
"""check_kit_sealed.py on small trees: a sealed kit passes, and each way
Bullet can leak out (an include outside the kit, the internal header outside
the kit, a Bullet type named in a public header) fails, naming the file."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_kit_sealed.py')

SEALED = {
    'External/PhysicsKit/PhysicsKitActor.h': '#pragma once\n// Written over btRigidBody (a comment may say so).\nstruct NxActorBullet;\n',
    'External/PhysicsKit/PhysicsKitInternal.h': '#pragma once\n#include <btBulletDynamicsCommon.h>\n',
    'External/PhysicsKit/PhysicsKitActor.cpp': '#include "External/PhysicsKit/PhysicsKitInternal.h"\n',
    'Tests/External/PhysicsKit/KitTests.cpp': '#include "External/PhysicsKit/PhysicsKitInternal.h"\n',
    'Runtime/Dynamics/Rigidbody.cpp': '#include "External/PhysicsKit/PhysicsKitActor.h"\n',
}

LEAKS = [
    ('Runtime/Dynamics/Collider.cpp', '#include <btBulletDynamicsCommon.h>\n', 'includes Bullet'),
    ('Runtime/Dynamics/Joint.cpp', '#include "External/PhysicsKit/PhysicsKitInternal.h"\n', 'internal header'),
    ('External/PhysicsKit/PhysicsKitScene.h', '#pragma once\nclass btDiscreteDynamicsWorld;\n', 'names Bullet types'),
    ('External/PhysicsKit/PhysicsKitShape.h', '#pragma once\n#include <BulletCollision/btBulletCollisionCommon.h>\n',
     'includes Bullet'),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(root):
    result = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
    return result.returncode, result.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, SEALED)
        code, out = run(root)
        if code != 0:
            failures.append('a sealed kit failed:\n' + out)
    for rel, text, words in LEAKS:
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, SEALED)
            write_tree(root, {rel: text})
            code, out = run(root)
            if code == 0 or rel not in out or words not in out:
                failures.append('%s (%s) was not caught:\n%s' % (rel, words, out))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
