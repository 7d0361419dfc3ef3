"""Building blocks of the level scenes: track curves measured by distance, the HUD, the
managers, the train, stations, hazards and scenery. scripts/make-levels describes each level
with these and writes assets/scenes/*.json (one object per line, so a diff reads like a list).
"""
import json
import math

# Physics layers (the scenes' own convention; docs/levels.md lists them).
LAYER_TRAIN = 8
LAYER_OBSTACLE = 9
LAYER_CAR = 10
LAYER_LOOSE = 11
LAYER_OTHER_TRAIN = 12


def mask(*layers):
    return sum(1 << l for l in layers)


# ---------------------------------------------------------------- curves

class Curve:
    """The engine's track curve (centripetal Catmull-Rom through the points, mirrored phantom
    ends), sampled finely so that things can be placed by distance along it."""

    def __init__(self, points):
        self.points = [tuple(map(float, p)) for p in points]
        pts = self.points
        ext = [tuple(2 * a - b for a, b in zip(pts[0], pts[1]))] + pts + \
              [tuple(2 * a - b for a, b in zip(pts[-1], pts[-2]))]
        self.samples = []  # (distance, position)
        total = 0.0
        prev = None
        for i in range(1, len(ext) - 2):
            p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
            n = max(8, int(math.dist(p1, p2) / 0.25))
            for k in range(n + (1 if i == len(ext) - 3 else 0)):
                p = _centripetal(p0, p1, p2, p3, k / n)
                if prev is not None:
                    total += math.dist(prev, p)
                self.samples.append((total, p))
                prev = p
        self.length = total

    def at(self, d):
        """(position, unit forward) at distance d from the start (clamped)."""
        d = min(max(d, 0.0), self.length)
        lo, hi = 0, len(self.samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.samples[mid][0] <= d:
                lo = mid
            else:
                hi = mid
        (d0, a), (d1, b) = self.samples[lo], self.samples[hi]
        t = 0.0 if d1 == d0 else (d - d0) / (d1 - d0)
        pos = tuple(x + (y - x) * t for x, y in zip(a, b))
        f = tuple(y - x for x, y in zip(a, b))
        n = math.hypot(*f) or 1.0
        return pos, tuple(c / n for c in f)

    def percent(self, d):
        return round(min(max(d / self.length, 0.0), 1.0), 6)

    def place(self, d, side=0.0, up=0.0, turn=0.0):
        """Position and yaw of a thing at distance d, `side` units to the right of the track,
        facing along it (turned by `turn` degrees)."""
        (x, y, z), (fx, fy, fz) = self.at(d)
        right = (fz, 0.0, -fx)
        n = math.hypot(right[0], right[2]) or 1.0
        rx, rz = right[0] / n, right[2] / n
        yaw = math.degrees(math.atan2(fx, fz)) + turn
        return [r(x + rx * side), r(y + up), r(z + rz * side)], [0, r(yaw), 0]


def _centripetal(p0, p1, p2, p3, t):
    def knot(ti, a, b):
        return ti + max(math.dist(a, b), 1e-6) ** 0.5
    t0 = 0.0
    t1 = knot(t0, p0, p1)
    t2 = knot(t1, p1, p2)
    t3 = knot(t2, p2, p3)
    u = t1 + (t2 - t1) * t

    def lerp(a, b, ta, tb):
        w = (u - ta) / (tb - ta)
        return tuple(x + (y - x) * w for x, y in zip(a, b))
    a1 = lerp(p0, p1, t0, t1)
    a2 = lerp(p1, p2, t1, t2)
    a3 = lerp(p2, p3, t2, t3)
    b1 = lerp(a1, a2, t0, t2)
    b2 = lerp(a2, a3, t1, t3)
    return lerp(b1, b2, t1, t2)


def r(v):
    return round(v, 3)


# ---------------------------------------------------------------- scene

def mesh(shape, color, shadow=True, emissive=False):
    c = {"type": "MeshRenderer", "mesh": shape, "material": {"color": color}}
    if emissive:
        c["material"]["emissive"] = True
    if not shadow:
        c["castShadow"] = False
    return c


def rect(pos=None, size=None, amin=(0.5, 0.5), amax=None, pivot=None):
    c = {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax or amin)}
    if pivot:
        c["pivot"] = list(pivot)
    if size is not None:
        c["sizeDelta"] = list(size)
    if pos is not None:
        c["anchoredPosition"] = list(pos)
    return c


FULL = dict(amin=(0, 0), amax=(1, 1), size=(0, 0))


def text(s, size=56, color="#ffffff", align=None):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color}
    if align:
        c["alignment"] = align
    return c


def image(color, raycast=True, **extra):
    c = {"type": "Image", "color": color}
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def call(target, op, arg=None):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.ids = set()
        self.settings = None

    def add(self, id, name=None, **fields):
        assert id not in self.ids, id
        self.ids.add(id)
        o = {"id": id}
        if name:
            o["name"] = name
        o.update({k: v for k, v in fields.items() if v is not None})
        self.objects.append(o)
        return o

    def write(self, path):
        with open(path, "w") as f:
            f.write('{"name": %s,\n' % json.dumps(self.name))
            if self.settings:
                f.write(' "settings": %s,\n' % json.dumps(self.settings))
            f.write(' "objects": [\n')
            f.write(",\n".join("  " + json.dumps(o) for o in self.objects))
            f.write("\n ]}\n")
