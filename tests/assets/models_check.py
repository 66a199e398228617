#!/usr/bin/env python3
"""What the game relies on in the shipped models, and that they are what tools/assets makes.

Usage: models_check.py ROOT layout|regenerated
layout: each vehicle has the nodes "body" and the four wheels and no others, each wheel's origin
at its hub (its bounds centred on it) touching the ground, left wheels on +x and front wheels on
+z, the body standing on y = 0 at a size a car of its kind has; each prop is one node named as
its file. regenerated: tools/assets makes the same bytes as the committed textures and models.
"""
import filecmp
import json
import os
import struct
import subprocess
import sys
import tempfile

WHEELS = ['wheel_front_left', 'wheel_front_right', 'wheel_rear_left', 'wheel_rear_right']
# length (z), width with the mirrors (x), height above the ground (y) in metres: (low, high)
SIZES = {
    'hatchback': ((3.7, 4.3), (1.7, 2.0), (1.35, 1.6)),
    'sports_car': ((4.0, 4.8), (1.8, 2.1), (1.05, 1.35)),
    'pickup': ((4.9, 5.9), (1.85, 2.25), (1.7, 2.0)),
    'van': ((4.5, 5.6), (1.9, 2.35), (2.0, 2.6)),
}

failures = []


def fail(msg):
    failures.append(msg)
    print('FAILED: ' + msg, file=sys.stderr)


def read_glb(path):
    with open(path, 'rb') as f:
        data = f.read()
    n = struct.unpack_from('<I', data, 12)[0]
    return json.loads(data[20:20 + n])


def node_bounds(doc, node):
    """The node's mesh bounds in its own frame (from the POSITION accessors' min and max)."""
    lo = [1e9] * 3
    hi = [-1e9] * 3
    for prim in doc['meshes'][node['mesh']]['primitives']:
        acc = doc['accessors'][prim['attributes']['POSITION']]
        lo = [min(a, b) for a, b in zip(lo, acc['min'])]
        hi = [max(a, b) for a, b in zip(hi, acc['max'])]
    return lo, hi


def check_vehicle(path, kind):
    doc = read_glb(path)
    nodes = {n['name']: n for n in doc['nodes']}
    if sorted(nodes) != sorted(['body'] + WHEELS):
        fail('%s: nodes %s, expected body and %s' % (path, sorted(nodes), WHEELS))
        return
    top = doc['scenes'][doc['scene']]['nodes']
    if sorted(doc['nodes'][i]['name'] for i in top) != sorted(nodes):
        fail('%s: body and wheels must all be top-level nodes' % path)
    body = nodes['body']
    if any(body.get('translation', [0, 0, 0])):
        fail('%s: the body node is moved off the origin' % path)
    lo, hi = node_bounds(doc, body)
    if not -1e-6 <= lo[1] <= 0.5:
        fail('%s: the lowest point of the body at y %.3f: the origin is not on the ground under it'
             % (path, lo[1]))
    for axis, name, (low, high) in zip((2, 0, 1), ('length', 'width', 'height'), SIZES[kind]):
        size = hi[axis] - (0.0 if axis == 1 else lo[axis])
        if not low <= size <= high:
            fail('%s: %s %.2f m, a %s is %.2f..%.2f m' % (path, name, size, kind, low, high))
    if abs(hi[0] + lo[0]) > 0.02 or abs(hi[2] + lo[2]) > 0.2:
        fail('%s: the body is not centred over the origin' % path)
    radii = []
    for wheel in WHEELS:
        node = nodes[wheel]
        t = node.get('translation', [0, 0, 0])
        wlo, whi = node_bounds(doc, node)
        radius = whi[1]
        if abs(wlo[1] + whi[1]) > 1e-4 or abs(wlo[2] + whi[2]) > 1e-4 or abs(whi[1] - whi[2]) > 0.02:
            fail('%s: %s is not round about its origin (bounds %s..%s)' % (path, wheel, wlo, whi))
        if abs(t[1] - radius) > 1e-4:
            fail('%s: %s hub at y %.3f, its radius %.3f: it does not touch the ground'
                 % (path, wheel, t[1], radius))
        if (t[0] > 0) != wheel.endswith('_left') or (t[2] > 0) != ('_front_' in wheel):
            fail('%s: %s sits at %s (left is +x, front is +z)' % (path, wheel, t))
        radii.append(radius)
    if max(radii) - min(radii) > 1e-4:
        fail('%s: the wheels differ in size: %s' % (path, radii))


def layout(root):
    models = os.path.join(root, 'content', 'models')
    for kind in SIZES:
        path = os.path.join(models, 'vehicles', kind + '.glb')
        if not os.path.exists(path):
            fail('%s: missing' % path)
            continue
        check_vehicle(path, kind)
    props = os.path.join(models, 'props')
    names = sorted(f for f in os.listdir(props) if f.endswith('.glb'))
    if not names:
        fail('%s: no props' % props)
    for name in names:
        doc = read_glb(os.path.join(props, name))
        got = [n['name'] for n in doc['nodes']]
        if got != [name[:-4]]:
            fail('%s: nodes %s, expected one named %s' % (name, got, name[:-4]))
    print('models layout: %d vehicles, %d props checked' % (len(SIZES), len(names)))


def regenerated(root):
    with tempfile.TemporaryDirectory() as out:
        tex = os.path.join(out, 'textures')
        mod = os.path.join(out, 'models')
        tools = os.path.join(root, 'tools', 'assets')
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')  # nothing written in the tree
        subprocess.run([sys.executable, os.path.join(tools, 'textures.py'), tex], check=True,
                       stdout=subprocess.DEVNULL, env=env)
        subprocess.run([sys.executable, os.path.join(tools, 'models.py'), tex, mod], check=True,
                       stdout=subprocess.DEVNULL, env=env)
        for made, shipped in ((tex, os.path.join(root, 'content', 'textures')),
                              (mod, os.path.join(root, 'content', 'models'))):
            for dirpath, _, files in os.walk(shipped):
                for f in files:
                    rel = os.path.relpath(os.path.join(dirpath, f), shipped)
                    if not os.path.exists(os.path.join(made, rel)):
                        fail('%s: shipped but tools/assets does not make it' % rel)
            for dirpath, _, files in os.walk(made):
                for f in sorted(files):
                    rel = os.path.relpath(os.path.join(dirpath, f), made)
                    other = os.path.join(shipped, rel)
                    if not os.path.exists(other):
                        fail('%s: tools/assets makes it but it is not committed' % rel)
                    elif not filecmp.cmp(os.path.join(dirpath, f), other, shallow=False):
                        fail('%s: differs from what tools/assets makes (run tools/assets/make-all)'
                             % rel)
    print('models regenerated: the committed files are what tools/assets makes')


def main():
    root, mode = sys.argv[1], sys.argv[2]
    {'layout': layout, 'regenerated': regenerated}[mode](root)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
