"""Writes glTF 2.0 binary files (.glb) from geometry.Mesh nodes: one mesh per node, one
primitive per material, metallic-roughness materials, textures embedded as PNG.

Plain Python; the output depends only on the input (no dates, no dictionary order left to
chance), so a regeneration gives the same bytes.
"""
import json
import math
import os
import struct

import geometry as g

SMOOTH_ANGLE = math.radians(40)  # corners of smooth faces closer than this share a normal


def normalize(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 0 else (0.0, 1.0, 0.0)


def triangulate(points, normal):
    """Ear clipping on the face's plane: concave polygons (a car's side with its wheel arches)
    come out right. Returns index triples."""
    ax = max(range(3), key=lambda i: abs(normal[i]))
    u, v = [(1, 2), (2, 0), (0, 1)][ax]
    flip = normal[ax] < 0
    pts = [(p[u], p[v]) for p in points]
    if flip:
        pts = [(a, -b) for a, b in pts]

    def area2(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    def inside(p, a, b, c):
        return area2(a, b, p) >= 0 and area2(b, c, p) >= 0 and area2(c, a, p) >= 0

    idx = list(range(len(pts)))
    tris = []
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = pts[i0], pts[i1], pts[i2]
            if area2(a, b, c) <= 1e-12:
                continue
            if any(inside(pts[j], a, b, c) for j in idx if j not in (i0, i1, i2)
                   and pts[j] not in (a, b, c)):
                continue
            tris.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break  # only degenerate corners left
    if len(idx) == 3:
        tris.append(tuple(idx))
    return tris


def check_cover(name, points, tris):
    """The triangles cover the polygon exactly (a polygon that crosses itself does not)."""
    def area(p, q, r):
        n = g.cross(g.sub(q, p), g.sub(r, p))
        return math.sqrt(g.dot(n, n)) / 2
    n = g.newell(points)
    whole = math.sqrt(g.dot(n, n)) / 2
    parts = sum(area(points[a], points[b], points[c]) for a, b, c in tris)
    if abs(whole - parts) > 1e-6 * max(1.0, whole):
        raise ValueError('%s: a face of %d corners does not triangulate (does it cross itself?)'
                         % (name, len(points)))


def corner_normals(faces):
    """A normal per corner of every face: its own for a flat face; for a smooth one, the mean
    of the smooth faces around the corner that turn by less than SMOOTH_ANGLE."""
    normals = [normalize(g.newell(f[0])) for f in faces]
    around = {}
    for fi, (points, _, _, smooth) in enumerate(faces):
        if smooth:
            for p in points:
                around.setdefault(_key(p), []).append(fi)
    limit = math.cos(SMOOTH_ANGLE)
    out = []
    for fi, (points, _, _, smooth) in enumerate(faces):
        n = normals[fi]
        if not smooth:
            out.append([n] * len(points))
            continue
        corners = []
        for p in points:
            acc = [0.0, 0.0, 0.0]
            for fj in around[_key(p)]:
                m = normals[fj]
                if g.dot(n, m) >= limit:
                    acc = [acc[i] + m[i] for i in range(3)]
            corners.append(normalize(acc))
        out.append(corners)
    return out


def _key(p):
    return (round(p[0], 5), round(p[1], 5), round(p[2], 5))


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.views = []
        self.accessors = []

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        entry = {'buffer': 0, 'byteOffset': len(self.bin), 'byteLength': len(data)}
        if target is not None:
            entry['target'] = target
        self.bin.extend(data)
        self.views.append(entry)
        return len(self.views) - 1

    def floats(self, rows, kind, bounds=False):
        rows = [tuple(f32(c) for c in r) for r in rows]
        data = b''.join(struct.pack('<%df' % len(r), *r) for r in rows)
        acc = {'bufferView': self.view(data, 34962), 'componentType': 5126,
               'count': len(rows), 'type': kind}
        if bounds:
            acc['min'] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            acc['max'] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def indices(self, values):
        big = max(values) > 65535
        data = struct.pack('<%d%s' % (len(values), 'I' if big else 'H'), *values)
        acc = {'bufferView': self.view(data, 34963), 'componentType': 5125 if big else 5123,
               'count': len(values), 'type': 'SCALAR'}
        self.accessors.append(acc)
        return len(self.accessors) - 1


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def _f(x):
    """A float as the JSON writes it: rounded so tiny sums do not differ between runs."""
    return float('%.6g' % x)


def write(path, nodes, materials, texture_dir):
    """nodes: [(name, Mesh, translation)]; materials: name -> (colour, metallic, roughness,
    emissive strength, texture file or None)."""
    w = Writer()
    gl_materials, material_index = [], {}
    images, textures = [], []
    image_index = {}
    meshes, gl_nodes = [], []

    def material(name):
        if name in material_index:
            return material_index[name]
        colour, metallic, roughness, emissive, texture = materials[name]
        pbr = {'baseColorFactor': [_f(c) for c in colour] + [1.0],
               'metallicFactor': _f(metallic), 'roughnessFactor': _f(roughness)}
        if texture:
            if texture not in image_index:
                with open(os.path.join(texture_dir, texture), 'rb') as f:
                    data = f.read()
                images.append({'name': os.path.splitext(texture)[0], 'mimeType': 'image/png',
                               'bufferView': w.view(data)})
                textures.append({'sampler': 0, 'source': len(images) - 1})
                image_index[texture] = len(textures) - 1
            pbr['baseColorTexture'] = {'index': image_index[texture]}
        entry = {'name': name, 'pbrMetallicRoughness': pbr}
        if emissive > 0:
            entry['emissiveFactor'] = [_f(min(1.0, c * emissive)) for c in colour]
        gl_materials.append(entry)
        material_index[name] = len(gl_materials) - 1
        return material_index[name]

    for name, mesh, translation in nodes:
        normals = corner_normals(mesh.faces)
        order = []
        for _, mat, _, _ in mesh.faces:
            if mat not in order:
                order.append(mat)
        primitives = []
        for mat in order:
            textured = materials[mat][4] is not None
            verts, index_of, tri = [], {}, []
            for (points, fmat, uvs, _), corner_n in zip(mesh.faces, normals):
                if fmat != mat:
                    continue
                local = []
                for p, n, uv in zip(points, corner_n, uvs):
                    key = (_key(p), tuple(round(c, 4) for c in n),
                           (round(uv[0], 5), round(1.0 - uv[1], 5)) if textured else None)
                    if key not in index_of:
                        index_of[key] = len(verts)
                        verts.append((p, n, key[2]))
                    local.append(index_of[key])
                tris = triangulate(points, g.newell(points))
                check_cover(name, points, tris)
                for a, b, c in tris:
                    tri += [local[a], local[b], local[c]]
            attributes = {'POSITION': w.floats([v[0] for v in verts], 'VEC3', bounds=True),
                          'NORMAL': w.floats([v[1] for v in verts], 'VEC3')}
            if textured:
                attributes['TEXCOORD_0'] = w.floats([v[2] for v in verts], 'VEC2')
            primitives.append({'attributes': attributes, 'indices': w.indices(tri),
                               'material': material(mat), 'mode': 4})
        meshes.append({'name': name, 'primitives': primitives})
        node = {'name': name, 'mesh': len(meshes) - 1}
        if any(translation):
            node['translation'] = [_f(c) for c in translation]
        gl_nodes.append(node)

    doc = {'asset': {'version': '2.0', 'generator': 'Vorlan Drive tools/assets'},
           'scene': 0, 'scenes': [{'nodes': list(range(len(gl_nodes)))}],
           'nodes': gl_nodes, 'meshes': meshes, 'materials': gl_materials,
           'accessors': w.accessors, 'bufferViews': w.views,
           'buffers': [{'byteLength': len(w.bin)}]}
    if images:
        doc['images'] = images
        doc['textures'] = textures
        # repeat in both directions, trilinear (the renderer makes the mipmaps)
        doc['samplers'] = [{'magFilter': 9729, 'minFilter': 9987, 'wrapS': 10497,
                            'wrapT': 10497}]
    text = json.dumps(doc, separators=(',', ':'), sort_keys=False).encode('utf-8')
    while len(text) % 4:
        text += b' '
    while len(w.bin) % 4:
        w.bin.append(0)
    total = 12 + 8 + len(text) + 8 + len(w.bin)
    out = struct.pack('<III', 0x46546C67, 2, total)
    out += struct.pack('<II', len(text), 0x4E4F534A) + text
    out += struct.pack('<II', len(w.bin), 0x004E4942) + bytes(w.bin)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(out)
