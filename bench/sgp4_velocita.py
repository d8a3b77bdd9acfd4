#!/usr/bin/python3
"""Propagations a second of python3-sgp4, on the sets of orbita_bench.cpp,
to read beside its BM_propaga_* figures. One core, one run."""
import time

from sgp4.api import Satrec, accelerated

SET = {
    "vicino (ISS)": ("1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995",
                     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198"),
    "profondo (Molniya)": ("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                           "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"),
    "profondo (GEO)": ("1 43700U 18090A   25060.00000000  .00000140  00000-0  00000-0 0  9990",
                       "2 43700   0.0152 266.4567 0001872 172.3456 135.2222  1.00271240023454"),
}

print("python3-sgp4, compiled core:", accelerated)
for nome, (l1, l2) in SET.items():
    s = Satrec.twoline2rv(l1, l2)
    n, t, inizio = 0, 0.0, time.perf_counter()
    while time.perf_counter() - inizio < 2.0:
        for _ in range(1000):
            s.sgp4_tsince(t)
            t = t + 1.0 if t < 1440.0 else 0.0
        n += 1000
    print(f"{nome}: {n / (time.perf_counter() - inizio):,.0f} propagations/s")
