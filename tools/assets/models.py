"""Builds the game's vehicles and props and writes each as a .glb.

Usage: python3 tools/assets/models.py TEXTURE_DIR OUT_DIR [NAME...]

Geometry comes from geometry.py (vehicles.py, props.py) in glTF's axes, glb.py writes the
files; this file holds the materials. With NAME... only those models are made.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402
import vehicles  # noqa: E402
import props  # noqa: E402

# ---- materials ---------------------------------------------------------------------------------

# name: base colour (linear RGB), metallic, roughness, emissive strength, texture file or None.
MATERIALS = {
    'paint': ((0.6, 0.02, 0.02), 0.3, 0.35, 0.0, None),
    'glass': ((0.02, 0.03, 0.045), 0.0, 0.08, 0.0, None),
    'trim': ((0.015, 0.015, 0.015), 0.0, 0.7, 0.0, None),
    'chrome': ((0.7, 0.7, 0.72), 1.0, 0.2, 0.0, None),
    'headlight': ((1.0, 0.95, 0.8), 0.0, 0.2, 1.0, None),
    'taillight': ((0.8, 0.0, 0.0), 0.0, 0.3, 0.6, None),
    'indicator': ((1.0, 0.35, 0.0), 0.0, 0.3, 0.4, None),
    'plate': ((0.85, 0.85, 0.8), 0.0, 0.5, 0.0, None),
    'tyre': ((0.02, 0.02, 0.02), 0.0, 0.9, 0.0, None),
    'rim': ((0.55, 0.56, 0.58), 0.9, 0.3, 0.0, None),
    'stripe': ((0.02, 0.1, 0.5), 0.2, 0.4, 0.0, None),
    'cone_orange': ((1.0, 0.18, 0.0), 0.0, 0.6, 0.0, None),
    'white': ((0.85, 0.85, 0.85), 0.0, 0.5, 0.0, None),
    'black_rubber': ((0.02, 0.02, 0.02), 0.0, 0.95, 0.0, None),
    'concrete': ((1.0, 1.0, 1.0), 0.0, 0.9, 0.0, 'concrete.png'),
    'asphalt': ((1.0, 1.0, 1.0), 0.0, 0.95, 0.0, 'asphalt.png'),
    'kerb': ((1.0, 1.0, 1.0), 0.0, 0.6, 0.0, 'kerb.png'),
    'wood': ((0.45, 0.26, 0.11), 0.0, 0.8, 0.0, None),
    'wood_dark': ((0.25, 0.13, 0.05), 0.0, 0.85, 0.0, None),
    'bark': ((0.17, 0.09, 0.04), 0.0, 0.9, 0.0, None),
    'leaves': ((0.05, 0.25, 0.04), 0.0, 0.8, 0.0, None),
    'needles': ((0.02, 0.14, 0.05), 0.0, 0.8, 0.0, None),
    'metal_grey': ((0.15, 0.16, 0.17), 0.7, 0.45, 0.0, None),
    # lamp posts and flag poles: painted a light grey, to stand out against the sky and the road
    'pole_grey': ((0.42, 0.44, 0.47), 0.4, 0.45, 0.0, None),
    'lamp': ((1.0, 0.9, 0.6), 0.0, 0.3, 2.0, None),
    'plaster': ((0.8, 0.7, 0.5), 0.0, 0.9, 0.0, None),
    'roof_tiles': ((0.35, 0.07, 0.03), 0.0, 0.8, 0.0, None),
    'window_frame': ((0.9, 0.9, 0.9), 0.0, 0.6, 0.0, None),
    'door': ((0.15, 0.07, 0.03), 0.0, 0.7, 0.0, None),
    'shutter': ((0.35, 0.37, 0.4), 0.6, 0.5, 0.0, None),
    'sign': ((0.9, 0.25, 0.0), 0.0, 0.5, 0.3, None),
    'gate_red': ((0.6, 0.02, 0.02), 0.0, 0.5, 0.0, None),
    'check_black': ((0.01, 0.01, 0.01), 0.0, 0.6, 0.0, None),
    'check_white': ((0.9, 0.9, 0.9), 0.0, 0.6, 0.0, None),
    'checkpoint_cyan': ((0.0, 0.55, 0.8), 0.0, 0.4, 0.5, None),
    'gold': ((1.0, 0.65, 0.1), 1.0, 0.3, 0.0, None),
    'silver': ((0.75, 0.77, 0.8), 1.0, 0.3, 0.0, None),
    'bronze': ((0.7, 0.3, 0.12), 1.0, 0.35, 0.0, None),
    'coin_face': ((1.0, 1.0, 1.0), 0.6, 0.35, 0.0, 'coin_face.png'),
    'coin_face_50': ((1.0, 1.0, 1.0), 0.6, 0.35, 0.0, 'coin_face_50.png'),
    'coin_face_100': ((1.0, 1.0, 1.0), 0.6, 0.35, 0.0, 'coin_face_100.png'),
    'coin_face_200': ((1.0, 1.0, 1.0), 0.6, 0.35, 0.0, 'coin_face_200.png'),
    'health_red': ((0.8, 0.0, 0.0), 0.0, 0.4, 0.3, None),
    'barrel_blue': ((0.03, 0.1, 0.45), 0.3, 0.5, 0.0, None),
    'flag_cloth': ((0.9, 0.7, 0.0), 0.0, 0.8, 0.0, None),
}


def build(name, nodes, texture_dir, out_path, paint=None):
    """nodes: [(node name, Mesh, location)]."""
    materials = dict(MATERIALS)
    if paint is not None:
        materials['paint'] = (paint,) + MATERIALS['paint'][1:]
    glb.write(out_path, nodes, materials, texture_dir)
    print('model', os.path.relpath(out_path), os.path.getsize(out_path), 'bytes')


def main():
    argv = sys.argv[1:]
    if len(argv) < 2 or any(a.startswith('-') for a in argv[:2]):
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    texture_dir, out_dir = argv[0], argv[1]
    wanted = set(argv[2:])
    models = []
    for name, car in vehicles.VEHICLES.items():
        models.append((name, os.path.join(out_dir, 'vehicles', name + '.glb'),
                       vehicles.build(car), car['paint']))
    for name, make in props.PROPS.items():
        models.append((name, os.path.join(out_dir, 'props', name + '.glb'), make(), None))
    for name, path, nodes, paint in models:
        if wanted and name not in wanted:
            continue
        build(name, nodes, texture_dir, path, paint)


if __name__ == '__main__':
    main()
