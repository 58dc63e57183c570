#!/usr/bin/python3
"""Makes the folder of photographs the README's window pictures show: a day of a shoot.

    /usr/bin/python3 scripts/screenshot-photos.py OUTDIR

Writes camera-sized JPEGs, named and dated as one camera's card holds them: drawn scenes
(landscapes, table still lifes, evening lights, flowers) made for the purpose, each from a
fixed seed, so every run makes the same files, with sensor-like noise at full size; and the
photographs of Debian's mate-backgrounds package (GPL-2+) where it is installed. Capture
dates go in with exiftool afterwards (scripts/screenshots.sh), Pillow writing none.
Needs numpy and Pillow (Debian: python3-numpy, python3-pil).
"""
import glob
import os
import shutil
import sys
from multiprocessing import Pool

import numpy as np
from PIL import Image

# Scenes are drawn small and enlarged to the camera's size: the drawing's cost grows with
# its pixels, and a camera's noise is added at full size after.
W, H = 1536, 1024
CAMERA = (6000, 4000)
LICENSED = "/usr/share/backgrounds/mate/nature/*.jpg"


def upsample(a, w, h):
    """Bicubic upsampling of a small float grid to w x h."""
    return np.asarray(
        Image.fromarray(a.astype(np.float32), mode="F").resize((w, h), Image.BICUBIC),
        dtype=np.float64,
    )


def fractal(rng, w, h, base=4, octaves=7, persistence=0.55):
    """Sum of upsampled random grids: cloud / terrain-like texture in about -1..1."""
    out = np.zeros((h, w))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        gw = base * 2**o + 1
        gh = max(2, int(round(gw * h / w)) + 1)
        out += amp * upsample(rng.standard_normal((gh, gw)), w, h)
        total += amp
        amp *= persistence
    return out / total


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    t = t[..., None] if np.ndim(t) == 2 else t
    return a * (1 - t) + b * t


def grid():
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    return y, x, y / H, x / W


def blur(img, radius):
    """A soft focus: the picture shrunk and enlarged again."""
    small = max(2, int(W / radius)), max(2, int(H / radius))
    channels = [upsample(
        np.asarray(Image.fromarray(img[..., c].astype(np.float32), mode="F").resize(small, Image.BILINEAR)), W, H)
        for c in range(3)]
    return np.stack(channels, axis=-1)


def vignette(img, x, y, strength):
    return img * (1 - strength * (((x - W / 2) / W) ** 2 + ((y - H / 2) / H) ** 2) * 2)[..., None]


SKIES = {
    "noon": ([0.16, 0.33, 0.62], [0.78, 0.85, 0.92], [1.0, 0.9, 0.6]),
    "golden": ([0.30, 0.32, 0.55], [0.98, 0.72, 0.45], [1.0, 0.7, 0.35]),
    "overcast": ([0.55, 0.58, 0.62], [0.82, 0.83, 0.84], [0.9, 0.9, 0.9]),
}


def landscape(rng, sky):
    y, x, yn, xn = grid()
    top, horizon, sun = (np.array(c) for c in SKIES[sky])
    img = mix(top, horizon, smoothstep(0.0, 0.55, yn))
    clouds = smoothstep(0.1, 0.6, fractal(rng, W, H, base=3, octaves=7) + rng.uniform(0.0, 0.3))
    clouds *= smoothstep(0.55, 0.15, yn)
    img = mix(img, np.array([0.97, 0.96, 0.95]) * (0.8 + 0.2 * horizon), clouds * 0.85)
    sx, sy = rng.uniform(0.15, 0.85) * W, rng.uniform(0.12, 0.3) * H
    d = np.hypot(x - sx, y - sy)
    img = img + (np.exp(-(d / (W / 11)) ** 2) * 0.35)[..., None] * sun
    img = mix(img, np.array([1.0, 0.98, 0.9]), smoothstep(W / 30, W / 34, d) * (sky != "overcast"))
    ridge = rng.uniform(0.36, 0.46) + 0.10 * fractal(rng, W, 2, base=3, octaves=6)[0]
    far = yn > ridge[None, :]
    tex = fractal(rng, W, H, base=8, octaves=6)
    haze = mix(np.array([0.42, 0.48, 0.60]), horizon, 0.35)
    far_col = mix(haze, haze * 0.72, smoothstep(-0.4, 0.4, tex))
    img = np.where(far[..., None], far_col, img)
    ridge2 = rng.uniform(0.55, 0.65) + 0.07 * fractal(rng, W, 2, base=2, octaves=6)[0]
    near = yn > ridge2[None, :]
    streaks = upsample(rng.standard_normal((H // 2, W * 2)), W, H)
    shade = smoothstep(-0.5, 0.5, fractal(rng, W, H, base=6, octaves=6))
    dry, lush = rng.uniform(0.0, 1.0), np.array([0.55, 0.62, 0.22])
    grass = mix(np.array([0.22, 0.38, 0.10]), mix(lush, np.array([0.70, 0.58, 0.30]), np.full((H, W), dry)), shade)
    grass = grass * (1 + 0.18 * streaks)[..., None]
    grass = grass * (0.75 + 0.35 * smoothstep(ridge2[None, :], 1.0, yn))[..., None]
    if sky == "golden":
        grass = grass * np.array([1.15, 0.95, 0.75])
    img = np.where(near[..., None], grass, img)
    cx = rng.uniform(0.3, 0.7) + 0.18 * np.sin((yn - 0.6) * rng.uniform(4, 9))
    path = (np.abs(xn - cx) < 0.01 + 0.13 * smoothstep(0.6, 1.0, yn)) & near
    dirt = np.array([0.55, 0.45, 0.32]) * (1 + 0.25 * fractal(rng, W, H, base=32, octaves=4))[..., None]
    img = np.where(path[..., None], dirt, img)
    leaf = fractal(rng, W, H, base=24, octaves=4)
    for _ in range(rng.integers(2, 7)):
        tx, r = rng.uniform(0.05, 0.95) * W, rng.uniform(0.03, 0.08) * W
        ty = (ridge2[int(np.clip(tx, 0, W - 1))] + rng.uniform(0.0, 0.12)) * H - r * 0.4
        trunk = (np.abs(x - tx) < r * 0.12) & (y > ty) & (y < ty + r * 1.6)
        img = np.where(trunk[..., None], np.array([0.25, 0.17, 0.10]), img)
        crown = np.hypot((x - tx) / r, (y - ty) / (r * 1.25)) + 0.25 * leaf < 1.0
        c = mix(np.array([0.06, 0.20, 0.05]), np.array([0.22, 0.42, 0.12]), smoothstep(-0.5, 0.6, leaf))
        img = np.where(crown[..., None], c, img)
    return np.clip(vignette(img, x, y, 0.2), 0, 1)


def still_life(rng):
    y, x, _, _ = grid()
    weave = 0.04 * np.sin(x * 1.3) * np.sin(y * 1.3) + 0.03 * fractal(rng, W, H, base=16, octaves=5)
    wall = rng.choice([[0.80, 0.72, 0.60], [0.62, 0.68, 0.70], [0.85, 0.82, 0.78], [0.40, 0.30, 0.32]])
    img = np.array(wall) * (1 + weave)[..., None]
    edge = rng.uniform(0.55, 0.72) * H
    table = y > edge
    warp = 12 * fractal(rng, W, H, base=4, octaves=5)
    grain = np.sin((y + warp) * 0.45 + 3 * np.sin(x * 0.01)) * 0.5 + 0.5
    dark = np.array(rng.choice([[0.45, 0.27, 0.13], [0.30, 0.20, 0.14], [0.60, 0.50, 0.38]]))
    wood = mix(dark, dark * 1.4, grain ** 3) * (1 + 0.06 * fractal(rng, W, H, base=64, octaves=3))[..., None]
    img = np.where(table[..., None], wood, img)
    light = np.array([rng.uniform(-0.7, 0.7), -0.6, 0.62])
    light /= np.linalg.norm(light)
    for _ in range(rng.integers(2, 5)):
        cx, r = rng.uniform(0.12, 0.88) * W, rng.uniform(0.06, 0.13) * W
        cy = edge + rng.uniform(0.0, 0.2) * H - r * 0.8
        sh = np.exp(-(((x - cx - light[0] * -r) / (1.2 * r)) ** 2) - ((y - cy - r * 0.9) / (0.25 * r)) ** 2) * 0.5
        img = img * (1 - sh * table)[..., None]
        colour = np.array(rng.choice([[0.75, 0.08, 0.06], [0.85, 0.62, 0.10], [0.20, 0.50, 0.15],
                                      [0.10, 0.22, 0.60], [0.90, 0.88, 0.84]]))
        if rng.uniform() < 0.5:
            dx, dy = (x - cx) / r, (y - cy) / r
            inside = dx * dx + dy * dy < 1
            nz = np.sqrt(np.clip(1 - dx * dx - dy * dy, 0, 1))
            lam = np.clip(dx * light[0] + dy * light[1] + nz * light[2], 0, 1)
            half = light + np.array([0, 0, 1.0])
            spec = np.clip((dx * half[0] + dy * half[1] + nz * half[2]) / np.linalg.norm(half), 0, 1) ** 60
            ball = colour * (0.15 + 0.85 * lam)[..., None] + spec[..., None] * 0.9
            img = np.where(inside[..., None], ball, img)
        else:
            top = cy - r * rng.uniform(0.6, 1.6)
            cyl = (np.abs(x - cx) < r * 0.6) & (y > top) & (y < cy + r * 0.8)
            u = (x - cx) / (r * 0.6)
            shade = np.clip(0.25 + 0.75 * np.sqrt(np.clip(1 - u * u, 0, 1)) * (1 + 0.4 * u * light[0]), 0, 1.2)
            img = np.where(cyl[..., None], colour * shade[..., None], img)
            rim = (np.abs(x - cx) < r * 0.6) & (np.abs(y - top) < 2)
            img = np.where(rim[..., None], np.array([0.85, 0.85, 0.88]), img)
    focus = blur(img, rng.uniform(3, 8))
    depth = smoothstep(edge - 0.35 * H, edge - 0.05 * H, y)
    img = mix(focus, img, depth)
    return np.clip(vignette(img, x, y, 0.35), 0, 1)


def evening_lights(rng):
    y, x, yn, _ = grid()
    warm = np.array(rng.choice([[0.35, 0.18, 0.08], [0.22, 0.12, 0.20], [0.10, 0.12, 0.22]]))
    img = mix(warm * 0.3, warm, smoothstep(1.0, 0.2, yn)) * (1 + 0.3 * fractal(rng, W, H, base=3, octaves=5))[..., None]
    for _ in range(rng.integers(40, 90)):
        lx, ly, r = rng.uniform(0, W), rng.uniform(0, 0.75) * H, rng.uniform(0.01, 0.05) * W
        hue = np.array(rng.choice([[1.0, 0.78, 0.45], [1.0, 0.9, 0.7], [0.95, 0.6, 0.35], [0.8, 0.85, 1.0]]))
        disc = smoothstep(r, r * 0.85, np.hypot(x - lx, y - ly))
        img = img + (disc * rng.uniform(0.15, 0.5))[..., None] * hue
    # the guests against the lights: dark rounded figures along the foot
    for _ in range(rng.integers(2, 6)):
        fx, fw = rng.uniform(0.05, 0.95) * W, rng.uniform(0.06, 0.12) * W
        shoulders = rng.uniform(0.62, 0.78) * H
        head = np.hypot((x - fx) / (fw * 0.32), (y - (shoulders - fw * 0.45)) / (fw * 0.4)) < 1
        body = (np.abs(x - fx) < fw * (0.5 + 0.3 * smoothstep(shoulders, H, y))) & (y > shoulders)
        body |= np.hypot((x - fx) / (fw * 0.5), (y - shoulders) / (fw * 0.2)) < 1
        img = np.where((head | body)[..., None], img * 0.08 + 0.01, img)
    return np.clip(vignette(img, x, y, 0.3), 0, 1)


def flowers(rng):
    y, x, yn, xn = grid()
    background = np.array(rng.choice([[0.25, 0.40, 0.15], [0.45, 0.55, 0.30], [0.15, 0.22, 0.12]]))
    img = background * (0.7 + 0.5 * smoothstep(-0.6, 0.6, fractal(rng, W, H, base=3, octaves=4)))[..., None]
    petals = np.array(rng.choice([[0.95, 0.80, 0.10], [0.90, 0.35, 0.08], [0.95, 0.95, 0.92], [0.85, 0.30, 0.45]]))
    blooms = []
    for _ in range(rng.integers(1, 4)):
        blooms.append((rng.uniform(0.2, 0.8) * W, rng.uniform(0.25, 0.75) * H, rng.uniform(0.12, 0.3) * H))
    blooms.sort(key=lambda b: b[2])
    for i, (cx, cy, r) in enumerate(blooms):
        sharp = i == len(blooms) - 1
        theta = np.arctan2(y - cy, x - cx)
        d = np.hypot(x - cx, y - cy)
        n = rng.integers(8, 22)
        outline = r * (0.55 + 0.45 * np.abs(np.cos(n * theta / 2 + rng.uniform(0, 3))) ** 0.6)
        petal = smoothstep(outline, outline - 3, d)
        veins = 1 + 0.12 * np.sin(theta * n * 6) * smoothstep(0, r, d)
        colour = petals * (0.55 + 0.45 * smoothstep(0, r, d))[..., None] * veins[..., None]
        layer = mix(img, colour, petal)
        centre = smoothstep(r * 0.2, r * 0.17, d)
        seeds = 0.6 + 0.4 * np.sin(x * 0.9) * np.sin(y * 0.9)
        layer = mix(layer, np.array([0.30, 0.18, 0.05]) * seeds[..., None], centre)
        img = layer if sharp else mix(img, blur(layer, 10), smoothstep(r * 1.1, r * 0.9, d))
    return np.clip(vignette(img, x, y, 0.3), 0, 1)


# The drawn frames in the order they are shot: each scene and its options. A frame's seed is
# the day's date and its place in this list.
SCENES = [
    ("landscape", {"sky": "golden"}), ("still_life", {}), ("flowers", {}), ("landscape", {"sky": "noon"}),
    ("still_life", {}), ("flowers", {}), ("landscape", {"sky": "overcast"}), ("evening_lights", {}),
    ("landscape", {"sky": "noon"}), ("flowers", {}), ("still_life", {}), ("landscape", {"sky": "golden"}),
    ("flowers", {}), ("still_life", {}), ("landscape", {"sky": "overcast"}), ("flowers", {}),
    ("landscape", {"sky": "golden"}), ("still_life", {}), ("evening_lights", {}), ("evening_lights", {}),
    ("evening_lights", {}), ("flowers", {}),
]


def camera_sized(scene, rng, sigma):
    """Enlarged to the camera's size, with luma and chroma noise added in bands of rows."""
    small = Image.fromarray(np.clip(np.rint(scene * 255.0), 0, 255).astype(np.uint8), mode="RGB")
    big = np.asarray(small.resize(CAMERA, Image.BICUBIC))
    out = np.empty_like(big)
    for top in range(0, CAMERA[1], 500):
        band = big[top:top + 500].astype(np.float32)
        rows = band.shape[0]
        band += rng.standard_normal((rows, CAMERA[0], 1), dtype=np.float32) * sigma
        band += rng.standard_normal((rows, CAMERA[0], 3), dtype=np.float32) * (sigma * 0.5)
        out[top:top + 500] = np.clip(np.rint(band), 0, 255).astype(np.uint8)
    return Image.fromarray(out, mode="RGB")


def draw(job):
    index, (kind, options), path = job
    rng = np.random.default_rng(20260613 * 100 + index)
    scene = globals()[kind](rng, **options)
    camera_sized(scene, rng, sigma=rng.uniform(1.5, 3.5)).save(path, quality=90)
    return path


def frame_names(out, count):
    return [os.path.join(out, f"DSC_{4211 + i:04d}.JPG") for i in range(count)]


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    licensed = sorted(glob.glob(LICENSED))
    # The licensed photographs go between the drawn frames, one after every second.
    order, drawn = [], list(enumerate(SCENES))
    while drawn or licensed:
        order += [("drawn", drawn.pop(0)) for _ in range(2) if drawn]
        if licensed:
            order.append(("licensed", licensed.pop(0)))
    names = frame_names(out, len(order))
    jobs = []
    for name, (source, item) in zip(names, order):
        if source == "licensed":
            shutil.copyfile(item, name)
        else:
            jobs.append((item[0], item[1], name))
    with Pool(min(4, os.cpu_count() or 1)) as pool:
        for path in pool.imap_unordered(draw, jobs):
            print(path)
