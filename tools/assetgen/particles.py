"""Particle emitters (property lists) and their small textures.

  bianshen            grade-up burst on a vegetable: one-shot, 0.35 s of sparkles
  explosion_1         the comet that carries a leftover move to a cell: emits until removed
  shangshengxingxing  stars rising from a grade-5 vegetable: emits for as long as it lives
  shoujinengliang     energy burst at a target icon when a piece arrives: one-shot 0.3 s
  xiaochuxingxing2    twinkle on a highlighted cell: one-shot 0.6 s
  zhipianfei-bai      white/colour confetti over the celebrating character: one-shot 0.8 s
"""
import math
import os

import cairo

from atlas import write_plist
from draw import star_path, rgrad


def _tex_star(path):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 32, 32)
    c = cairo.Context(s)
    c.arc(16, 16, 15, 0, 2 * math.pi)
    c.set_source(rgrad(16, 16, 0, 15, (1, 1, 1, 0.9), (1, 1, 1, 0)))
    c.fill()
    star_path(c, 16, 16, 15, 4, 4)
    c.set_source_rgba(1, 1, 1, 1)
    c.fill()
    s.write_to_png(path)


def _tex_dot(path):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 32, 32)
    c = cairo.Context(s)
    c.arc(16, 16, 15, 0, 2 * math.pi)
    c.set_source(rgrad(16, 16, 0, 15, (1, 1, 1, 1), (1, 1, 1, 0)))
    c.fill()
    s.write_to_png(path)


def _tex_paper(path):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 16, 24)
    c = cairo.Context(s)
    c.rectangle(2, 2, 12, 20)
    c.set_source_rgba(1, 1, 1, 1)
    c.fill()
    s.write_to_png(path)


TEXTURES = {"particle_star.png": _tex_star, "particle_dot.png": _tex_dot, "particle_paper.png": _tex_paper}


def _emitter(tex, duration, maxp, life, life_var, speed, speed_var, angle, angle_var, gx, gy, vx, vy,
             start, start_var, finish, size, size_var, finish_size, rot0=0.0, rot1=0.0, additive=True):
    d = {
        "duration": float(duration), "maxParticles": int(maxp),
        "particleLifespan": float(life), "particleLifespanVariance": float(life_var),
        "speed": float(speed), "speedVariance": float(speed_var),
        "angle": float(angle), "angleVariance": float(angle_var),
        "gravityx": float(gx), "gravityy": float(gy),
        "sourcePositionVariancex": float(vx), "sourcePositionVariancey": float(vy),
        "startParticleSize": float(size), "startParticleSizeVariance": float(size_var),
        "finishParticleSize": float(finish_size), "finishParticleSizeVariance": 0.0,
        "rotationStart": float(rot0), "rotationStartVariance": 0.0,
        "rotationEnd": float(rot1), "rotationEndVariance": 0.0,
        "emitterType": 0,
        "blendFuncSource": 770, "blendFuncDestination": 1 if additive else 771,
        "textureFileName": tex,
    }
    for key, rgba in (("startColor", start), ("finishColor", finish)):
        for ch, v in zip(("Red", "Green", "Blue", "Alpha"), rgba):
            d[key + ch] = float(v)
    for ch, v in zip(("Red", "Green", "Blue", "Alpha"), start_var):
        d["startColorVariance" + ch] = float(v)
        d["finishColorVariance" + ch] = 0.0
    return d


EMITTERS = {
    "bianshen": _emitter("particle_star.png", 0.35, 40, 0.5, 0.15, 120, 40, 90, 180, 0, 0, 12, 12,
                         (1, 0.95, 0.6, 1), (0, 0.1, 0.3, 0), (1, 0.7, 0.2, 0), 26, 8, 6, 0, 180),
    "explosion_1": _emitter("particle_dot.png", -1, 120, 0.45, 0.1, 40, 20, 270, 30, 0, -60, 6, 6,
                            (1, 0.85, 0.3, 1), (0, 0.15, 0.2, 0), (1, 0.3, 0.05, 0), 34, 8, 8),
    "shangshengxingxing": _emitter("particle_star.png", -1, 20, 1.1, 0.3, 40, 10, 90, 25, 0, 20, 22, 6,
                                   (1, 1, 0.7, 1), (0, 0, 0.3, 0), (1, 0.8, 0.3, 0), 16, 6, 4, 0, 90),
    "shoujinengliang": _emitter("particle_star.png", 0.3, 40, 0.45, 0.1, 150, 40, 90, 180, 0, 0, 4, 4,
                                (0.7, 1, 1, 1), (0.2, 0, 0, 0), (1, 1, 0.5, 0), 22, 6, 4, 0, 120),
    "xiaochuxingxing2": _emitter("particle_star.png", 0.6, 18, 0.6, 0.2, 30, 15, 90, 180, 0, 0, 28, 28,
                                 (1, 1, 1, 1), (0, 0, 0, 0), (1, 1, 0.6, 0), 18, 6, 2, 0, 180),
    "zhipianfei-bai": _emitter("particle_paper.png", 0.8, 70, 1.4, 0.4, 220, 60, 90, 50, 0, -300, 20, 4,
                               (1, 1, 1, 1), (0.4, 0.4, 0.4, 0), (1, 1, 1, 0.2), 14, 4, 10, 0, 720,
                               additive=False),
}


def write_particles(folder):
    os.makedirs(folder, exist_ok=True)
    out = []
    for name, fn in sorted(TEXTURES.items()):
        p = os.path.join(folder, name)
        fn(p)
        out.append(p)
    for name, d in sorted(EMITTERS.items()):
        out.append(write_plist(os.path.join(folder, name + ".plist"), d))
    return out
