#!/usr/bin/python3
"""Reference answers for the satellite engine's tests, from python3-sgp4.

Reads one JSON request on stdin, writes one JSON answer on stdout. Frame
choices: UTC taken as UT1, GMST by sgp4.propagation.gstime (IAU-82), TEME
rotated by GMST to Earth-fixed, WGS84 observer and sub-point. Events by 1 s
sampling and bisection.

Request: {"sats": [{"nome", "l1", "l2"}], "oss": [{"lat", "lon", "h_m"}],
          "subpoint": [{"sat", "ms"}], "vista": [{"sat", "oss", "ms"}],
          "eventi": [{"sat", "oss", "ms0", "ms1", "soglia"}],
          "passaggi": [{"oss", "ms0", "ore", "soglia", "sats"}]}
Times are milliseconds since 1970 (UTC); answers give times the same way.
"""
import json
import math
import sys

from sgp4.api import Satrec
from sgp4.propagation import gstime

A = 6378.137
F = 1.0 / 298.257223563
E2 = F * (2.0 - F)
RAD = 180.0 / math.pi


def jd_fr(ms):
    giorni = ms // 86400000
    return 2440587.5 + giorni, (ms - giorni * 86400000) / 86400000.0


def ecef(sat, ms):
    jd, fr = jd_fr(ms)
    e, r, _ = sat.sgp4(jd, fr)
    if e != 0:
        return None
    g = gstime(jd + fr)
    c, s = math.cos(g), math.sin(g)
    return (c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2])


def osservatore(o):
    la, lo, h = o["lat"] / RAD, o["lon"] / RAD, o["h_m"] / 1000.0
    n = A / math.sqrt(1.0 - E2 * math.sin(la) ** 2)
    p = ((n + h) * math.cos(la) * math.cos(lo), (n + h) * math.cos(la) * math.sin(lo),
         (n * (1.0 - E2) + h) * math.sin(la))
    return (math.sin(la), math.cos(la), math.sin(lo), math.cos(lo), p)


def vista(o, p):
    sla, cla, slo, clo, q = o
    dx, dy, dz = p[0] - q[0], p[1] - q[1], p[2] - q[2]
    e = -slo * dx + clo * dy
    n = -sla * clo * dx - sla * slo * dy + cla * dz
    u = cla * clo * dx + cla * slo * dy + sla * dz
    az = math.atan2(e, n) * RAD
    if az < 0:
        az += 360.0
    return math.atan2(u, math.hypot(e, n)) * RAD, az, math.sqrt(dx * dx + dy * dy + dz * dz)


def geodetico(p):
    x, y, z = p
    lon = math.atan2(y, x)
    r = math.hypot(x, y)
    lat = math.atan2(z, r * (1.0 - E2))
    for _ in range(20):
        n = A / math.sqrt(1.0 - E2 * math.sin(lat) ** 2)
        nuova = math.atan2(z + E2 * n * math.sin(lat), r)
        fermo = abs(nuova - lat) < 1e-14
        lat = nuova
        if fermo:
            break
    n = A / math.sqrt(1.0 - E2 * math.sin(lat) ** 2)
    h = r * math.cos(lat) + z * math.sin(lat) - A * A / n
    return lat * RAD, lon * RAD, h


_memo = {}


def eventi(sat, o, ms0, ms1, soglia):
    chiave = (id(sat), id(o), ms0, ms1, soglia)
    if chiave not in _memo:
        _memo[chiave] = _eventi(sat, o, ms0, ms1, soglia)
    return _memo[chiave]


def _eventi(sat, o, ms0, ms1, soglia):
    def f(ms):
        return vista(o, ecef(sat, ms))[0] - soglia

    passi = int((ms1 - ms0) // 1000)
    ts = [ms0 + 1000 * i for i in range(passi + 1)]
    if ts[-1] != ms1:
        ts.append(ms1)
    fs = [f(t) for t in ts]
    out = []
    for i in range(len(ts) - 1):
        a, b = ts[i], ts[i + 1]
        if (fs[i] > 0) != (fs[i + 1] > 0):
            sopra = fs[i] > 0
            while b - a > 1e-3:
                m = (a + b) / 2
                if (f(m) > 0) == sopra:
                    a = m
                else:
                    b = m
            out.append(((a + b) / 2, 2 if sopra else 0))
        if 0 < i and fs[i] > fs[i - 1] and fs[i] >= fs[i + 1] and fs[i] > 0:
            a, b = ts[i - 1], ts[i + 1]
            g = 0.6180339887498949
            while b - a > 1e-3:
                x1, x2 = b - g * (b - a), a + g * (b - a)
                if f(x1) < f(x2):
                    a = x1
                else:
                    b = x2
            out.append(((a + b) / 2, 1))
    out.sort(key=lambda e: e[0])
    return out


def passaggi(sats, o, ms0, ore, soglia):
    trovati = []
    for nome, sat in sats:
        aos = None
        p = {}
        for t, k in eventi(sat, o, ms0, ms0 + int(ore * 3600000), soglia):
            el, az, _ = vista(o, ecef(sat, t))
            if k == 0:
                aos, p = t, {"sat": nome, "aos": t, "az_aos": az}
            elif k == 1:
                p.update({"max": t, "el_max": el, "el_max_esatta": el, "az_max": az})
            else:
                if aos is not None:
                    q = dict(p, los=t, az_los=round(az, 1), durata_min=round((t - aos) / 60000.0, 1))
                    q["az_aos"] = round(q["az_aos"], 1)
                    q["az_max"] = round(q["az_max"], 1)
                    q["el_max"] = round(q["el_max"], 1)
                    trovati.append(q)
                aos, p = None, {}
    trovati.sort(key=lambda q: q["aos"])
    return trovati


def main():
    req = json.load(sys.stdin)
    sats = [(s["nome"], Satrec.twoline2rv(s["l1"], s["l2"])) for s in req.get("sats", [])]
    oss = [osservatore(o) for o in req.get("oss", [])]
    ans = {"epoche": [[s.jdsatepoch, s.jdsatepochF] for _, s in sats]}
    ans["subpoint"] = [list(geodetico(ecef(sats[q["sat"]][1], q["ms"]))) for q in req.get("subpoint", [])]
    ans["vista"] = [list(vista(oss[q["oss"]], ecef(sats[q["sat"]][1], q["ms"]))) for q in req.get("vista", [])]
    ans["eventi"] = [eventi(sats[q["sat"]][1], oss[q["oss"]], q["ms0"], q["ms1"], q["soglia"])
                     for q in req.get("eventi", [])]
    ans["passaggi"] = [passaggi([sats[i] for i in q.get("sats", range(len(sats)))], oss[q["oss"]],
                                q["ms0"], q["ore"], q["soglia"])
                       for q in req.get("passaggi", [])]
    json.dump(ans, sys.stdout)


if __name__ == "__main__":
    main()
