"""The four vehicles: side profiles (z forward, y up) extruded across the width, a glass cabin,
lights and trim, and four wheels as their own nodes with their origins at the hub centres.

A vehicle's nodes: "body" (paint, glass, lights, trim; origin on the ground under the centre)
and "wheel_front_left", "wheel_front_right", "wheel_rear_left", "wheel_rear_right". Left is +x
(the driver's left, facing +z).
"""
import math

import geometry as g


def arch_points(zc, r_arch, wheel_y, bottom):
    """The wheel arch cut into the body's bottom edge, from its rear end over the top to its
    front end (the profile runs forwards along the bottom)."""
    s = max(-1.0, min(1.0, (bottom - wheel_y) / r_arch))
    t0 = math.asin(s)  # where the arc meets the bottom line, front side
    pts = []
    steps = 9
    for k in range(steps + 1):
        t = (math.pi - t0) + (t0 - (math.pi - t0)) * k / steps
        pts.append((zc + r_arch * math.cos(t), wheel_y + r_arch * math.sin(t)))
    return pts


def lower_profile(car):
    """Front bottom, up the nose, back along the top, down the tail, forwards along the bottom
    with both wheel arches: counter-clockwise in (z, y)."""
    c = car['clearance']
    r = car['wheel_radius']
    ra = r + car.get('arch_gap', 0.06)
    pts = list(car['top'])  # from the front bottom corner round to the rear bottom corner
    pts += arch_points(car['rear_axle'], ra, r, c)
    pts += arch_points(car['front_axle'], ra, r, c)
    return pts


def wheel(car, side):
    """A wheel around its hub (the origin): tyre, rim, hub and five spokes on the outer face."""
    m = g.Mesh()
    r = car['wheel_radius']
    w = car['wheel_width']
    seg = 20
    g.tube(m, 'x', (0, 0, 0), r, r * 0.64, w, seg, 'tyre', phase=0.0)  # its bounds: the radius
    g.cylinder(m, 'x', (0, 0, 0), r * 0.645, w * 0.8, seg, 'rim')
    out = side * w * 0.42
    g.cylinder(m, 'x', (out, 0, 0), r * 0.16, w * 0.12, 10, 'chrome')
    for k in range(5):
        t = 2 * math.pi * k / 5
        spoke = g.Mesh()
        length = r * 0.46
        # a spoke from the hub outwards, turned to angle t about the axle
        pts = []
        for y, z in ((-0.025, r * 0.12), (0.025, r * 0.12), (0.025, r * 0.12 + length),
                     (-0.025, r * 0.12 + length)):
            pts.append((y * math.cos(t) - z * math.sin(t), y * math.sin(t) + z * math.cos(t)))
        g.prism(spoke, 'x', [(b, a) for a, b in pts], out - 0.03 * side, out + 0.005 * side,
                'metal_grey' if car.get('dark_rims') else 'chrome')
        m.extend(spoke)
    return m


def build(car):
    body = g.Mesh()
    half = car['width'] / 2
    ww = car['wheel_width']
    track = half - ww / 2 - car.get('wheel_inset', 0.02)
    g.prism(body, 'x', lower_profile(car), -half, half,
            lambda i: car.get('lower_edges', {}).get(i, 'paint'))
    # what fills the arches between the wheels, seen from the side and below
    g.box(body, (0, car['clearance'] + 0.2, (car['front_axle'] + car['rear_axle']) / 2),
          (2 * (track - ww / 2 - 0.03), 0.4,
           car['front_axle'] - car['rear_axle'] + 2 * car['wheel_radius'] + 0.1), 'trim')
    if 'cabin' in car:
        cab = car['cabin']
        y0 = min(b for _, b in cab['profile'])
        y1 = max(b for _, b in cab['profile'])
        inset = cab['inset']
        g.prism(body, 'x', cab['profile'], -cab['half'], cab['half'],
                lambda i: cab['edges'].get(i, 'paint'), side_material='glass',
                taper=lambda a, b: inset * (b - y0) / (y1 - y0))
        # door pillars: painted strips on the glass sides, leaning in with them
        for z in cab.get('pillars', []):
            for side in (1, -1):
                x0, x1 = cab['half'], cab['half'] - inset
                strip = [(side * (x0 - 0.02), y0), (side * (x0 + 0.012), y0),
                         (side * (x1 + 0.012), y1), (side * (x1 - 0.02), y1)]
                g.prism(body, 'z', strip, z - 0.06, z + 0.06, 'paint')
    for part in car['parts']:
        kind = part[0]
        if kind == 'box':
            _, center, size, mat = part
            g.box(body, center, size, mat)
            if center[0] != 0:  # a side part: its twin on the other side
                g.box(body, (-center[0], center[1], center[2]), size, mat)
        elif kind == 'prism':
            _, profile, x0, x1, mat = part
            g.prism(body, 'x', profile, x0, x1, mat)
    nodes = [('body', body, (0.0, 0.0, 0.0))]
    r = car['wheel_radius']
    for name, z in (('front', car['front_axle']), ('rear', car['rear_axle'])):
        for side_name, side in (('left', 1), ('right', -1)):
            nodes.append(('wheel_%s_%s' % (name, side_name), wheel(car, side),
                          (side * track, r, z)))
    return nodes


def lights(front_z, rear_z, head, tail, head_size, tail_size):
    """Head lights with an indicator outboard of each, and tail lights: mirrored pairs, (x, y)
    of the left one."""
    indicator_x = head[0] + head_size[0] / 2 + 0.05
    return [('box', (head[0], head[1], front_z), head_size, 'headlight'),
            ('box', (indicator_x, head[1], front_z - 0.01), (0.08, 0.07, head_size[2]),
             'indicator'),
            ('box', (tail[0], tail[1], rear_z), tail_size, 'taillight')]


HATCHBACK = {
    'paint': (0.55, 0.03, 0.02),
    'width': 1.78, 'clearance': 0.16, 'wheel_radius': 0.31, 'wheel_width': 0.2,
    'front_axle': 1.22, 'rear_axle': -1.28,
    'top': [(1.9, 0.2), (2.0, 0.42), (1.98, 0.68), (1.82, 0.82), (0.8, 0.96), (-1.85, 0.99),
            (-1.99, 0.86), (-2.0, 0.34), (-1.9, 0.2)],
    'cabin': {'half': 0.84, 'inset': 0.15,
              'profile': [(0.86, 0.94), (-0.05, 1.46), (-1.5, 1.47), (-1.86, 0.95)],
              'edges': {0: 'glass', 1: 'paint', 2: 'glass', 3: 'paint'}, 'pillars': [-0.56]},
    'parts': lights(1.95, -1.97, (0.6, 0.68), (0.66, 0.78), (0.36, 0.13, 0.12), (0.26, 0.18, 0.1))
    + [('box', (0, 0.35, 1.98), (1.7, 0.14, 0.1), 'trim'),           # front bumper
       ('box', (0, 0.34, -1.99), (1.72, 0.14, 0.1), 'trim'),         # rear bumper
       ('box', (0, 0.55, 2.0), (0.7, 0.14, 0.04), 'trim'),           # grille
       ('box', (0, 0.55, -2.01), (0.5, 0.11, 0.02), 'plate'),        # number plate
       ('box', (0.92, 1.0, 0.6), (0.12, 0.1, 0.16), 'paint'),        # mirrors
       ('box', (0.0, 1.3, -1.91), (0.12, 0.02, 0.02), 'trim')],
}

SPORTS = {
    'paint': (0.9, 0.55, 0.0),
    'width': 1.94, 'clearance': 0.11, 'wheel_radius': 0.34, 'wheel_width': 0.27,
    'front_axle': 1.3, 'rear_axle': -1.32, 'dark_rims': True,
    'arch_gap': 0.04,
    'top': [(2.12, 0.13), (2.25, 0.3), (2.2, 0.5), (1.55, 0.76), (0.55, 0.8), (-1.45, 0.86),
            (-2.18, 0.87), (-2.25, 0.6), (-2.2, 0.14)],
    'cabin': {'half': 0.86, 'inset': 0.22,
              'profile': [(0.62, 0.76), (-0.42, 1.18), (-0.95, 1.19), (-1.95, 0.85)],
              'edges': {0: 'glass', 1: 'paint', 2: 'glass', 3: 'paint'}},
    'parts': lights(2.12, -2.21, (0.68, 0.5), (0.62, 0.72), (0.46, 0.07, 0.22), (0.5, 0.1, 0.08))
    + [('box', (0, 0.22, 2.18), (1.5, 0.12, 0.12), 'trim'),          # splitter
       ('box', (0, 0.35, 2.22), (0.9, 0.1, 0.06), 'trim'),           # intake
       ('box', (0.97, 0.5, -0.2), (0.04, 0.16, 0.7), 'trim'),        # side intakes
       ('box', (0.7, 1.08, -2.05), (0.06, 0.22, 0.16), 'trim'),      # spoiler struts
       ('box', (0, 1.2, -2.08), (1.84, 0.05, 0.32), 'trim'),         # spoiler wing
       ('box', (0.3, 0.22, -2.24), (0.12, 0.12, 0.06), 'chrome'),    # exhausts
       ('box', (0, 0.5, -2.22), (0.46, 0.1, 0.02), 'plate'),
       ('box', (0.95, 0.86, 0.45), (0.12, 0.08, 0.14), 'paint')],    # mirrors
}

PICKUP = {
    'paint': (0.03, 0.12, 0.45),
    'width': 1.96, 'clearance': 0.3, 'wheel_radius': 0.41, 'wheel_width': 0.29,
    'front_axle': 1.72, 'rear_axle': -1.55, 'arch_gap': 0.07,
    # bonnet and cab at full height, then the bed floor lower
    'top': [(2.58, 0.38), (2.66, 0.62), (2.64, 1.08), (2.4, 1.16), (1.15, 1.2), (-0.62, 1.2),
            (-0.62, 0.95), (-2.64, 0.95), (-2.66, 0.4), (-2.58, 0.34)],
    'cabin': {'half': 0.92, 'inset': 0.1,
              'profile': [(1.2, 1.18), (0.5, 1.86), (-0.52, 1.88), (-0.6, 1.18)],
              'edges': {0: 'glass', 1: 'paint', 2: 'glass', 3: 'paint'}, 'pillars': [-0.1]},
    'parts': lights(2.64, -2.66, (0.68, 0.95), (0.86, 1.0), (0.34, 0.2, 0.1), (0.14, 0.34, 0.06))
    + [('box', (0.94, 1.1, -1.63), (0.08, 0.32, 2.06), 'paint'),     # bed sides
       ('box', (0, 1.1, -2.62), (1.96, 0.32, 0.08), 'paint'),        # tailgate
       ('box', (0, 0.82, 2.67), (1.2, 0.38, 0.06), 'chrome'),        # grille
       ('box', (0, 0.42, 2.68), (1.98, 0.16, 0.14), 'chrome'),       # front bumper
       ('box', (0, 0.42, -2.68), (1.98, 0.14, 0.12), 'chrome'),      # rear bumper
       ('box', (0, 0.62, -2.69), (0.5, 0.12, 0.02), 'plate'),
       ('box', (1.0, 1.34, 1.0), (0.14, 0.16, 0.2), 'trim'),         # mirrors
       ('box', (0.99, 0.7, 0.06), (0.04, 0.04, 0.9), 'chrome')],     # door handle line
}

VAN = {
    'paint': (0.8, 0.8, 0.8),
    'width': 2.0, 'clearance': 0.2, 'wheel_radius': 0.36, 'wheel_width': 0.24,
    'front_axle': 1.65, 'rear_axle': -1.4,
    'top': [(2.42, 0.25), (2.5, 0.45), (2.48, 0.92), (2.25, 1.08), (1.95, 1.16), (1.15, 2.2),
            (0.95, 2.34), (-2.45, 2.34), (-2.5, 2.22), (-2.5, 0.34), (-2.4, 0.22)],
    'lower_edges': {4: 'glass'},
    'parts': lights(2.45, -2.52, (0.7, 0.84), (0.86, 0.75), (0.4, 0.18, 0.12), (0.16, 0.5, 0.06))
    + [('prism', [(1.85, 1.28), (1.17, 2.14), (0.35, 2.14), (0.35, 1.28)], -1.006, 1.006,
        'glass'),                                                    # cab side windows
       ('box', (0.55, 1.75, -2.51), (0.8, 0.6, 0.03), 'glass'),      # rear door windows
       ('box', (0, 1.2, -2.515), (0.03, 1.9, 0.04), 'trim'),         # rear doors' split
       ('box', (1.003, 1.25, -0.35), (0.02, 1.8, 0.04), 'trim'),     # sliding door's line
       ('box', (1.003, 1.0, -0.55), (0.02, 0.25, 3.8), 'stripe'),     # side stripe
       ('box', (0, 0.38, 2.5), (2.02, 0.2, 0.14), 'trim'),           # front bumper
       ('box', (0, 0.34, -2.52), (2.02, 0.18, 0.1), 'trim'),         # rear bumper
       ('box', (0, 0.72, 2.49), (1.1, 0.22, 0.04), 'trim'),          # grille
       ('box', (0, 0.55, -2.535), (0.5, 0.12, 0.02), 'plate'),
       ('box', (1.07, 1.5, 1.55), (0.14, 0.3, 0.08), 'trim')],       # mirrors
}

VEHICLES = {
    'hatchback': HATCHBACK,
    'sports_car': SPORTS,
    'pickup': PICKUP,
    'van': VAN,
}
