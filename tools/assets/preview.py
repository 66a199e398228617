"""Renders .glb files side by side to a PNG with Blender (Cycles on the CPU, headless), to look at
the models as a player would. Reads the files itself (nodes, meshes, materials, embedded PNG
textures), so what it shows is what the game ships.

Usage: blender -b --factory-startup -P tools/assets/preview.py -- OUT.png VIEW FILE.glb...
VIEW: front (from the front left), rear (from the rear right), side (the left side), top.
tools/assets/preview renders the usual sets. VD_PREVIEW_CULL=1 (under xvfb-run) draws them in
grey with back faces culled, to see that every face points outwards.
"""
import json
import math
import os
import struct
import sys
import tempfile

import bpy
from mathutils import Vector

COMPONENTS = {'SCALAR': 1, 'VEC2': 2, 'VEC3': 3, 'VEC4': 4}
FORMATS = {5126: 'f', 5125: 'I', 5123: 'H', 5121: 'B'}


def read_glb(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic, _, _ = struct.unpack_from('<III', data, 0)
    assert magic == 0x46546C67, path + ': not a .glb'
    length, _ = struct.unpack_from('<II', data, 12)
    doc = json.loads(data[20:20 + length])
    off = 20 + length
    bin_length, _ = struct.unpack_from('<II', data, off)
    return doc, data[off + 8:off + 8 + bin_length]


def accessor(doc, blob, index):
    acc = doc['accessors'][index]
    view = doc['bufferViews'][acc['bufferView']]
    n = COMPONENTS[acc['type']]
    fmt = FORMATS[acc['componentType']]
    start = view.get('byteOffset', 0) + acc.get('byteOffset', 0)
    values = struct.unpack_from('<%d%s' % (acc['count'] * n, fmt), blob, start)
    return [values[i * n:(i + 1) * n] for i in range(acc['count'])] if n > 1 else list(values)


def make_material(doc, blob, index, tmp):
    m = doc['materials'][index]
    pbr = m.get('pbrMetallicRoughness', {})
    mat = bpy.data.materials.new(m.get('name', 'material'))
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes['Principled BSDF']
    bsdf.inputs['Base Color'].default_value = pbr.get('baseColorFactor', [1, 1, 1, 1])
    bsdf.inputs['Metallic'].default_value = pbr.get('metallicFactor', 1.0)
    bsdf.inputs['Roughness'].default_value = pbr.get('roughnessFactor', 1.0)
    if 'emissiveFactor' in m:
        bsdf.inputs['Emission'].default_value = list(m['emissiveFactor']) + [1.0]
        bsdf.inputs['Emission Strength'].default_value = 1.0
    if 'baseColorTexture' in pbr:
        image = doc['images'][doc['textures'][pbr['baseColorTexture']['index']]['source']]
        view = doc['bufferViews'][image['bufferView']]
        path = os.path.join(tmp, '%s-%d.png' % (image.get('name', 'image'), len(os.listdir(tmp))))
        with open(path, 'wb') as f:
            f.write(blob[view.get('byteOffset', 0):view.get('byteOffset', 0) + view['byteLength']])
        node = mat.node_tree.nodes.new('ShaderNodeTexImage')
        node.image = bpy.data.images.load(path)
        node.image.pack()
        mat.node_tree.links.new(node.outputs['Color'], bsdf.inputs['Base Color'])
    return mat


def to_blender(p):
    return (p[0], -p[2], p[1])


def load(path, offset, tmp):
    doc, blob = read_glb(path)
    materials = {}
    lo = Vector((1e9, 1e9, 1e9))
    hi = Vector((-1e9, -1e9, -1e9))
    for node in doc['nodes']:
        mesh = doc['meshes'][node['mesh']]
        verts, faces, uvs, mats = [], [], [], []
        slots = []
        for prim in mesh['primitives']:
            base = len(verts)
            pos = accessor(doc, blob, prim['attributes']['POSITION'])
            uv = (accessor(doc, blob, prim['attributes']['TEXCOORD_0'])
                  if 'TEXCOORD_0' in prim['attributes'] else [(0.0, 0.0)] * len(pos))
            idx = accessor(doc, blob, prim['indices'])
            verts += [to_blender(p) for p in pos]
            if prim['material'] not in materials:
                materials[prim['material']] = make_material(doc, blob, prim['material'], tmp)
            if materials[prim['material']] not in slots:
                slots.append(materials[prim['material']])
            for k in range(0, len(idx), 3):
                tri = (base + idx[k], base + idx[k + 1], base + idx[k + 2])
                faces.append(tri)
                uvs.append([(uv[i - base][0], 1.0 - uv[i - base][1]) for i in tri])
                mats.append(slots.index(materials[prim['material']]))
        data = bpy.data.meshes.new(node['name'])
        data.from_pydata(verts, [], faces)
        layer = data.uv_layers.new()
        for poly, tri_uv, mi in zip(data.polygons, uvs, mats):
            poly.material_index = mi
            poly.use_smooth = True
            for k, li in enumerate(poly.loop_indices):
                layer.data[li].uv = tri_uv[k]
        for s in slots:
            data.materials.append(s)
        data.use_auto_smooth = True
        data.auto_smooth_angle = math.radians(40)
        obj = bpy.data.objects.new(node['name'], data)
        t = node.get('translation', [0, 0, 0])
        obj.location = Vector(to_blender(t)) + Vector(offset)
        bpy.context.scene.collection.objects.link(obj)
        for v in verts:
            w = Vector(v) + obj.location
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def main():
    argv = sys.argv[sys.argv.index('--') + 1:]
    out, view, files = argv[0], argv[1], argv[2:]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    tmp = tempfile.mkdtemp()
    # in a row across the view: along x, or along y for the side view (cars face -y here)
    axis = 1 if view == 'side' else 0
    at = 0.0
    lo_all = Vector((1e9, 1e9, 1e9))
    hi_all = Vector((-1e9, -1e9, -1e9))
    for path in files:
        lo, hi = load(path, (0, 0, 0), tmp)
        width = hi[axis] - lo[axis]
        shift = Vector((0, 0, 0))
        shift[axis] = at - lo[axis]
        shift.z = max(0.0, -lo.z)  # a pickup floats about its centre: shown on the ground
        for obj in list(scene.collection.objects):
            if obj.get('placed') is None:
                obj.location += shift
                obj['placed'] = True
        lo_all = Vector(map(min, lo_all, lo + shift))
        hi_all = Vector(map(max, hi_all, hi + shift))
        at += width + max(1.0, 0.3 * width)
    # the ground and the light
    bpy.ops.mesh.primitive_plane_add(size=1000, location=(0, 0, 0))
    ground = bpy.context.object
    gm = bpy.data.materials.new('ground')
    gm.use_nodes = True
    gm.node_tree.nodes['Principled BSDF'].inputs['Base Color'].default_value = (0.3, 0.32, 0.3, 1)
    ground.data.materials.append(gm)
    sun = bpy.data.lights.new('sun', 'SUN')
    sun.energy = 3.5
    sun_obj = bpy.data.objects.new('sun', sun)
    sun_obj.rotation_euler = (math.radians(50), 0, math.radians(-35))
    scene.collection.objects.link(sun_obj)
    world = bpy.data.worlds.new('sky')
    world.use_nodes = True
    world.node_tree.nodes['Background'].inputs['Color'].default_value = (0.55, 0.7, 0.95, 1)
    world.node_tree.nodes['Background'].inputs['Strength'].default_value = 0.8
    scene.world = world
    centre = (lo_all + hi_all) / 2
    extent = hi_all - lo_all
    size = max(extent[axis], extent[1 - axis] * 1.5, extent.z * 2.5)
    directions = {'front': Vector((0.45, -1.0, 0.4)), 'rear': Vector((-0.45, 1.0, 0.4)),
                  'side': Vector((1.0, 0.0, 0.1)), 'top': Vector((0.2, -0.5, 1.2))}
    cam_data = bpy.data.cameras.new('camera')
    cam_data.lens = 50
    cam = bpy.data.objects.new('camera', cam_data)
    scene.collection.objects.link(cam)
    cam.location = centre + directions[view].normalized() * size * 1.7
    direction = centre - cam.location
    cam.rotation_euler = direction.to_track_quat('-Z', 'Y').to_euler()
    scene.camera = cam
    if os.environ.get('VD_PREVIEW_CULL'):
        # Workbench (needs OpenGL: run under xvfb-run) with back faces culled: a face that points
        # inwards shows as a hole
        scene.render.engine = 'BLENDER_WORKBENCH'
        scene.display.shading.show_backface_culling = True
        scene.display.shading.color_type = 'OBJECT'
        scene.display.shading.light = 'STUDIO'
    else:
        scene.render.engine = 'CYCLES'
        scene.cycles.device = 'CPU'
        scene.cycles.samples = 24
        scene.cycles.use_denoising = False
    scene.render.threads_mode = 'FIXED'
    scene.render.threads = 4
    scene.render.resolution_x = 1200
    scene.render.resolution_y = 520
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)


main()
