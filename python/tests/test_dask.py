"""vireo.dask on a dask.distributed LocalCluster of two worker processes:
the values of the in-process call, each worker opening the library once."""
import numpy as np
import pytest

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("dask.distributed")

import vireo.dask as vdask  # noqa: E402

# Debian's tornado warns about its own event-loop setup inside distributed.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as c:
        yield c


def test_cluster_values_equal_the_in_process_call(client, lib):
    T = np.linspace(250.0, 420.0, 40_000)
    P = np.linspace(0.5, 20.0, 40_000)
    water = lib.fluid("Water")
    for prop, phase in (("density", "liquid"), ("viscosity", None), ("cp", "gas"), ("hvap", None)):
        lazy = vdask.evaluate("Water", prop, da.from_array(T, chunks=5_000), da.from_array(P, chunks=5_000),
                              phase)
        expected = getattr(water, prop)(T, P, phase) if phase or prop != "hvap" else water.hvap(T, P)
        np.testing.assert_array_equal(client.compute(lazy).result(), expected)
    # Every block went through the two workers, each of which opened the library once.
    assert sorted(client.run(vdask.worker_loads).values()) == [1, 1]


def test_stream_composition_and_scalar_pressure(client, lib):
    T = np.linspace(200.0, 400.0, 10_000)
    composition = {"Methane": 0.9, "Ethane": 0.1}
    lazy = vdask.evaluate("Methane", "density", da.from_array(T, chunks=2_500), 10.0, "gas",
                          composition=composition)
    with lib.stream("Methane", composition=composition) as stream:
        expected = stream.density(T, 10.0, "gas")
    np.testing.assert_array_equal(client.compute(lazy).result(), expected)


def test_refused_arguments():
    with pytest.raises(ValueError, match="unknown property"):
        vdask.evaluate("Water", "colour", 300.0, 1.0)
    with pytest.raises(ValueError, match="no stream form"):
        vdask.evaluate("Water", "hvap", 300.0, 1.0, composition={"Water": 1.0})
