"""Times a 10⁶-point array call through the vireo package, on 1 thread and
on 2, 4 and 8; compare with the C++ loop of the same export calls in
bench/python_array_bench.cpp (vireo_bench --benchmark_filter=DensityLoop).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/array_timing.py
"""
import time

import numpy as np

import vireo

POINTS = 1_000_000
REPEATS = 5


def best_time(call):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    T = np.linspace(280.0, 370.0, POINTS)
    with vireo.Library() as lib:
        water = lib.fluid("Water")
        for label, phase in (("given phase", "liquid"), ("phase from lib_phas", None)):
            one = None
            for threads in (1, 2, 4, 8):
                lib.threads = threads
                seconds = best_time(lambda: water.density(T, 1.0, phase))
                one = one or seconds
                print(f"density of Water, {POINTS} points, {label}, {threads} thread(s): "
                      f"{seconds * 1e3:.1f} ms ({seconds / POINTS * 1e9:.0f} ns per point, "
                      f"{one / seconds:.2f}x one thread)")


if __name__ == "__main__":
    main()
