"""The Library: one per process, its data set, use after close, bad input."""
import shutil

import numpy as np
import pytest

import vireo


def test_one_library_per_process_and_use_after_close():
    library = vireo.Library()
    water = library.fluid("Water")
    with pytest.raises(vireo.LibraryError, match="already open"):
        vireo.Library()
    library.close()
    assert library.closed
    for use in (lambda: water.density(300.0, 1.0), lambda: water.mw(), lambda: library.fluid("Water"),
                lambda: library.components(), lambda: library.corresponding_gas("Water")):
        with pytest.raises(vireo.LibraryError, match="closed"):
            use()
    library.close()                                    # a second close is harmless
    with vireo.Library() as again:                     # a new one after the first is closed
        assert again.fluid("Water").density(300.0, 1.0) == pytest.approx(0.995, abs=0.01)
    assert again.closed


@pytest.fixture
def copied_data_set(tmp_path):
    """The bundled data set copied to tmp/plumb/size/pxprop.toml."""
    with vireo.Library() as library:
        source = library.data_set_file
    target = tmp_path / "plumb" / "size" / "pxprop.toml"
    target.parent.mkdir(parents=True)
    shutil.copy(source, target)
    return target


@pytest.mark.parametrize("mode, where", [
    ("ZAK", lambda f: f), ("ZAK", lambda f: f.parent),
    ("ROV", lambda f: f), ("rov", lambda f: f.parent.parent),
])
def test_data_set_argument_points_the_host_settings(copied_data_set, mode, where):
    with vireo.Library(data_set=where(copied_data_set), mode=mode) as library:
        assert library.data_set_file == str(copied_data_set)
        assert library.fluid("Water").mw() == pytest.approx(18.015, abs=1e-3)
    with vireo.Library() as library:                   # the settings are restored on close
        assert library.data_set_file != str(copied_data_set)


def test_bad_data_set_arguments(tmp_path):
    with pytest.raises(FileNotFoundError):
        vireo.Library(data_set=tmp_path / "missing.toml")
    (tmp_path / "props.toml").write_text("")
    with pytest.raises(ValueError, match="pxprop"):
        vireo.Library(data_set=tmp_path / "props.toml")
    (tmp_path / "pxprop.toml").write_text("")
    with pytest.raises(ValueError, match="size"):
        vireo.Library(data_set=tmp_path / "pxprop.toml", mode="ROV")
    (tmp_path / "empty").mkdir()
    with pytest.raises(FileNotFoundError):
        vireo.Library(data_set=tmp_path / "empty")
    with pytest.raises(ValueError, match="mode"):
        vireo.Library(mode="XYZ")
    with vireo.Library():                              # a failed open leaves no library behind
        pass


@pytest.mark.parametrize("call, error, text", [
    (lambda w: w.density(-5.0, 1.0), ValueError, "T must be finite and above 0 K"),
    (lambda w: w.density(0.0, 1.0), ValueError, "above 0 K"),
    (lambda w: w.density(float("nan"), 1.0), ValueError, "T must be finite"),
    (lambda w: w.density(np.array([300.0, -1.0]), 1.0), ValueError, "-1.0"),
    (lambda w: w.density(300.0, -1.0), ValueError, "P must be finite and at least 0 atm"),
    (lambda w: w.density("hot", 1.0), TypeError, "T must be a number"),
    (lambda w: w.density(300.0, None), TypeError, "P must be a number"),
    (lambda w: w.density([300.0, 310.0], [1.0, 2.0, 3.0]), ValueError, "do not broadcast"),
    (lambda w: w.density(300.0, 1.0, "solid"), ValueError, "phase must be"),
    (lambda w: w.density(300.0, 1.0, 1), TypeError, "phase must be"),
])
def test_bad_property_arguments(lib, call, error, text):
    with pytest.raises(error, match=text):
        call(lib.fluid("Water"))


def test_unknown_and_mistyped_fluid_names(lib):
    with pytest.raises(vireo.UnknownFluid, match="Unobtainium"):
        lib.fluid("Unobtainium")
    with pytest.raises(vireo.UnknownFluid, match="did you mean 'Toluene'"):
        lib.fluid("Tolune")
    with pytest.raises(vireo.UnknownFluid, match="o-Xylene"):
        lib.fluid("C8H10")                              # a formula of four fluids
    with pytest.raises(TypeError, match="str"):
        lib.fluid(7)
    with pytest.raises(TypeError):
        lib.corresponding_gas(None)
    with pytest.raises(ValueError):
        lib.in_out_phase("Water", -1.0, 1.0, 300.0, 1.0)


def test_data_set_nested_too_deep_is_refused_with_a_message(tmp_path, caplog):
    # 20,000 dotted parts once overflowed the parser's stack and took the
    # interpreter down; the file is now refused before it is parsed.
    data_set = tmp_path / "pxprop.toml"
    data_set.write_text("[Water]\nMolWt = 18.015\n" + ".".join(["a"] * 20000) + " = 1\n")
    with caplog.at_level("WARNING"), vireo.Library(data_set=data_set) as library:
        assert library.components() == []
    assert any("nests tables, arrays or dotted keys more than 32 levels deep" in r.getMessage()
               for r in caplog.records)
