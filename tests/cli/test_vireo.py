"""Tests of the vireo program, run as a user runs it.

Numbers are compared with what the exports give, read through export_probe
(a C program linked with the library), never with retyped figures.

    test_vireo.py --vireo PATH --probe PATH --source DIR [unittest args]
"""
import argparse
import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VIREO = PROBE = SOURCE = None

# The library's not-available results.
SENTINELS = (-0.001, -0.00001, -0.001799, -1.0)


def run(*args, env=None):
    return subprocess.run([VIREO, *args], capture_output=True, text=True, env=env)


def vireo_json(*args):
    r = run(*args)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def probe(*args):
    r = subprocess.run([PROBE, *map(str, args)], capture_output=True, text=True, check=True)
    out = {}
    for line in r.stdout.splitlines():
        key, _, value = line.partition(" ")
        try:
            out[key] = float(value)
        except ValueError:
            out[key] = value
    return out


def is_sentinel(v):
    return any(abs(v - s) <= 1e-12 for s in SENTINELS)


class PropsMatchExports(unittest.TestCase):
    """props --json gives each export's value, or null where it is not available."""

    CASES = [  # fluid, T, P, --phase, the phase word passed to the exports
        ("Water", "300", "1", "auto", "liquid"),
        ("Toluene", "450", "1", "gas", "gas"),
        ("Water", "700", "1", "liquid", "liquid"),  # liquid above Tc: not available
        ("Air", "300", "1", "auto", "gas"),
        ("Aqueous Ethanol", "330", "1", "liquid", "liquid"),
    ]

    def test_every_property(self):
        for fluid, T, P, phase, word in self.CASES:
            with self.subTest(fluid=fluid, T=T, phase=phase):
                got = vireo_json("props", fluid, "-T", T, "-P", P, "--phase", phase, "--json")
                want = probe("props", fluid, T, P, word)
                self.assertEqual(got["fluid"], fluid)
                props = got["properties"]
                self.assertEqual(props["phase"]["value"], want["phase"])
                for key in ("mw", "den", "z", "cp", "vis", "cond", "st", "hvap", "lat", "psat"):
                    value = props[key]["value"]
                    if is_sentinel(want[key]):
                        self.assertIsNone(value, key)
                    else:
                        self.assertEqual(value, want[key], key)
                if want["cpcv"] == 0 or is_sentinel(want["cpcv"]):
                    self.assertIsNone(props["cpcv"]["value"])
                else:
                    self.assertEqual(props["cpcv"]["value"], want["cpcv"])

    def test_text_report_says_not_available_with_reason(self):
        r = run("props", "Water", "-T", "700", "-P", "1", "--phase", "liquid")
        self.assertEqual(r.returncode, 0, r.stderr)
        density = next(line for line in r.stdout.splitlines() if "density" in line)
        self.assertIn("n/a", density)
        self.assertIn("above the critical temperature", density)
        self.assertNotIn("-0.001", r.stdout)

    def test_si_output_is_the_library_value_converted(self):
        lib = vireo_json("props", "Water", "-T", "300", "-P", "1", "--json")["properties"]
        si = vireo_json("props", "Water", "-T", "300", "-P", "1", "--json", "--si")["properties"]
        factors = {"den": 1000.0, "cp": 4.184, "vis": 0.1, "cond": 418.4, "st": 1.0, "hvap": 4.184,
                   "psat": 101.325, "lat": 1055.05585262 / 453.59237, "mw": 1.0, "tsat": 1.0}
        for key, factor in factors.items():
            with self.subTest(key=key):
                self.assertAlmostEqual(si[key]["value"] / lib[key]["value"], factor, delta=1e-9 * factor)


class Quantities(unittest.TestCase):
    def test_units_convert_through_the_units_service(self):
        cases = [  # typed, expected in K or atm
            (("-T", "80 DEG C"), "T", 353.15),
            (("-T", "212 DEG F"), "T", 373.15),
            (("-P", "150 PSIA"), "P", 150 * 6894.757293168361 / 101325),
            (("-P", "5 BAR"), "P", 5e5 / 101325),
        ]
        for (flag, text), key, expected in cases:
            with self.subTest(text=text):
                args = {"-T": "300", "-P": "1"}
                args[flag] = text
                got = vireo_json("props", "Water", "-T", args["-T"], "-P", args["-P"], "--json")
                self.assertAlmostEqual(got[key]["value"], expected, delta=1e-9 * expected)


class Table(unittest.TestCase):
    def test_csv_rows_match_the_exports(self):
        r = run("table", "Toluene", "--T", "300:500:5", "-P", "1", "--csv", "--props", "phase,den,vis")
        self.assertEqual(r.returncode, 0, r.stderr)
        rows = list(csv.DictReader(io.StringIO(r.stdout)))
        self.assertEqual([float(row["T [K]"]) for row in rows], [300, 350, 400, 450, 500])
        for row in rows:
            want = probe("props", "Toluene", row["T [K]"], 1, row["phase"])
            self.assertEqual(float(row["den [g/cm3]"]), want["den"])
            self.assertEqual(float(row["vis [P]"]), want["vis"])

    def test_json_pressure_sweep(self):
        got = vireo_json("table", "Methane", "-T", "250", "--P", "1 BAR:50 BAR:4", "--json", "--props", "den,z")
        self.assertEqual(got["sweep"], "P")
        self.assertEqual([c["key"] for c in got["columns"]], ["T", "P", "den", "z"])
        self.assertEqual(len(got["rows"]), 4)
        T, P, den, z = got["rows"][-1]
        self.assertAlmostEqual(P, 50e5 / 101325, delta=1e-9)
        self.assertEqual(den, probe("props", "Methane", repr(T), repr(P), "gas")["den"])

    def test_text_table_has_one_line_per_point(self):
        r = run("table", "Water", "--T", "280:360:9", "-P", "1", "--digits", "4")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(r.stdout.splitlines()), 2 + 9)

    def test_plot_files_are_real_images(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, magic in (("p.png", b"\x89PNG\r\n\x1a\n"), ("p.svg", b"<svg")):
                with self.subTest(name=name):
                    path = os.path.join(tmp, name)
                    r = run("table", "Water", "--T", "300:400:11", "-P", "1", "--props", "den,cp,vis",
                            "--plot", path)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    with open(path, "rb") as f:
                        head = f.read(4096)
                    self.assertTrue(head.startswith(magic) if name.endswith("png") else magic in head)

    def test_plot_without_gnuplot_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, PATH=tmp)
            r = run("table", "Water", "--T", "300:400:3", "-P", "1", "--plot", os.path.join(tmp, "p.png"), env=env)
            self.assertEqual(r.returncode, 1)
            self.assertIn("gnuplot", r.stderr)


class Errors(unittest.TestCase):
    CASES = [  # arguments, exit code, text the message holds
        (["props", "Tolune", "-T", "300", "-P", "1"], 2, "no fluid named 'Tolune'; did you mean 'Toluene'?"),
        (["props", "Water", "-T", "0", "-P", "1"], 2, "-T"),
        (["props", "Water", "-T", "-5 DEG C", "-P", "1"], 0, ""),
        (["props", "Water", "-T", "-300 DEG C", "-P", "1"], 2, "-T"),
        (["props", "Water", "-T", "nan", "-P", "1"], 2, "-T"),
        (["props", "Water", "-T", "300", "-P", "-1"], 2, "-P"),
        (["props", "Water", "-T", "300 FURLONG", "-P", "1"], 2, "unknown unit 'FURLONG'"),
        (["props", "Water", "-T", "300", "-P", "1 DEG C"], 2, "-P"),
        (["props", "Water", "-T", "300"], 2, "-P"),
        (["props", "-T", "300", "-P", "1"], 2, "FLUID"),
        (["frobnicate"], 2, ""),
        (["table", "Water", "--T", "300:400:3", "--P", "1:2:3"], 2, "exactly one sweep"),
        (["table", "Water", "--T", "300:400", "-P", "1"], 2, "A:B:N"),
        (["table", "Water", "--T", "300:400:3", "-P", "1", "--props", "den,colour"], 2, "colour"),
        (["table", "Water", "--T", "300:400:3", "-P", "1", "--plot", "x.gif"], 2, ".png or .svg"),
        # A line break in the plot file's name would end gnuplot's string and run the rest as commands.
        (["table", "Water", "--T", "300:400:3", "-P", "1", "--plot", "a\n!touch injected\n.png"], 2,
         "control character"),
        (["phase", "Nitrogn", "-T", "300", "-P", "1"], 2, "did you mean 'Nitrogen'"),
        (["--data-set", "/nonexistent/pxprop.toml", "list"], 2, "--data-set"),
        (["--mode", "XYZ", "list"], 2, "--mode"),
    ]

    def test_messages_and_exit_codes(self):
        for args, code, text in self.CASES:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertIn(text, r.stderr)
                if code != 0:
                    self.assertLessEqual(len(r.stderr.strip().splitlines()), 2)

    def test_unreadable_data_set_is_a_failure(self):
        with tempfile.NamedTemporaryFile("w", suffix=".toml") as f:
            f.write("this is [ not toml\n")
            f.flush()
            self.assertEqual(run("--data-set", f.name, "list").returncode, 1)


class Streams(unittest.TestCase):
    def write(self, tmp, text):
        path = os.path.join(tmp, "feed.toml")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_stream_composition_overrides_the_fluids(self):
        example = os.path.join(SOURCE, "cli", "examples", "rich-gas.toml")
        got = vireo_json("props", "--stream", example, "-T", "300", "-P", "10", "--phase", "gas", "--json")["properties"]
        want = probe("stream", "Natural Gas", 300, 10, "gas", "Methane", 0.70, "Ethane", 0.15, "Propane", 0.10,
                     "n-Butane", 0.05)
        own = probe("props", "Natural Gas", 300, 10, "gas")
        for key in ("mw", "den", "cp", "vis", "cond"):
            with self.subTest(key=key):
                self.assertEqual(got[key]["value"], want[key])
                self.assertNotEqual(got[key]["value"], own[key])

    def test_stream_molecular_weight_and_show(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = self.write(tmp, '"PRIMARY FLUID COMPONENT" = "Nitrogen"\n"MOLECULAR WEIGHT" = 30.5\n')
            got = vireo_json("props", "--stream", path, "-T", "300", "-P", "1", "--json")
            self.assertEqual(got["properties"]["mw"]["value"], 30.5)
            shown = vireo_json("show", "--stream", path, "--json")
            self.assertEqual(shown["stream"]["mw"], 30.5)
            self.assertIsNone(shown["stream"]["composition"])
            self.assertEqual(shown["fluid"]["name"], "Nitrogen")

    def test_malformed_stream_files(self):
        cases = [
            ('"MOLECULAR WEIGHT" = 20\n', "PRIMARY FLUID COMPONENT"),
            ('"PRIMARY FLUID COMPONENT" = "Methan"\n', "did you mean 'Methane'"),
            ('"PRIMARY FLUID COMPONENT" = "Methane"\n["composition object"]\n"Ethan" = 1.0\n', "'Ethane'"),
            ('"PRIMARY FLUID COMPONENT" = "Methane"\n["composition object"]\n"Ethane" = "lots"\n', "Ethane"),
            ('"PRIMARY FLUID COMPONENT" = \n', "line 1"),
            ('"PRIMARY FLUID COMPONENT" = "Methane"\n' + ".".join(["a"] * 20000) + " = 1\n",
             "line 2: nests tables, arrays or dotted keys more than 32 levels deep"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for text, message in cases:
                with self.subTest(text=text):
                    r = run("props", "--stream", self.write(tmp, text), "-T", "300", "-P", "1")
                    self.assertEqual(r.returncode, 2)
                    self.assertIn(message, r.stderr)


class Inspection(unittest.TestCase):
    def test_show_matches_the_classification_exports(self):
        for fluid in ("Water", "Cooling Water", "Natural Gas", "Toluene"):
            with self.subTest(fluid=fluid):
                got = vireo_json("show", fluid, "--json")
                want = probe("classify", fluid)
                self.assertEqual(got["mw"], want["mw"])
                self.assertEqual(got["corresponding_gas"], want["corresponding_gas"])
                self.assertEqual(got["corresponding_liquid"], want["corresponding_liquid"])
                self.assertEqual(got["fluid_class"], want["fluid_class"] if want["resolves"] else None)
                self.assertEqual(got["is_fluid_class"], bool(want["is_fluid_class"]))
                self.assertEqual(got["is_utility"], bool(want["is_utility"]))

    def test_show_mixture_members(self):
        got = vireo_json("show", "Air", "--json")["composition"]
        self.assertEqual(got["basis"], "mole")
        self.assertIn("Nitrogen", [m["name"] for m in got["members"]])
        self.assertAlmostEqual(sum(m["fraction"] for m in got["members"]), 1.0, delta=1e-6)

    def test_list_filters_by_kind(self):
        everything = vireo_json("list", "--json")
        for flag, kind, member in (("--components", "component", "Toluene"), ("--mixtures", "mixture", "Air"),
                                   ("--classes", "fluid class", "Steam"),
                                   ("--utilities", "utility fluid", "Cooling Water")):
            with self.subTest(flag=flag):
                got = vireo_json("list", flag, "--json")
                self.assertTrue(got)
                self.assertEqual({e["kind"] for e in got}, {kind})
                self.assertIn(member, [e["name"] for e in got])
                self.assertLess(len(got), len(everything))

    def test_phase_matches_lib_phas_and_is_sat(self):
        for fluid, T, P in (("Water", "373.15", "1"), ("Water", "300", "1"), ("Toluene", "600", "50")):
            with self.subTest(fluid=fluid, T=T):
                got = vireo_json("phase", fluid, "-T", T, "-P", P, "--json")
                want = probe("props", fluid, T, P, "gas")
                self.assertEqual(got["phase"]["value"], want["phase"])
                self.assertEqual(got["psat"]["value"], want["psat"])
                self.assertEqual(got["tsat"]["value"], want["tsat"])
                self.assertEqual(got["on_saturation_line"], bool(want["is_sat"]))

    def test_inout_matches_the_phase_utilities(self):
        for fluid, states in (("Water", ("300", "1", "400", "1")), ("Steam", ("400", "1", "300", "1"))):
            with self.subTest(fluid=fluid):
                got = vireo_json("inout", fluid, *states, "--json")
                want = probe("inout", fluid, *states)
                self.assertEqual(got["inlet"]["phase"], want["in"])
                self.assertEqual(got["outlet"]["phase"], want["out"])
                self.assertEqual(got["inlet"]["corresponding"], want["corresponding"])
                self.assertEqual(got["saturating_duty"]["outlet_phase"], want["sat_out"])
                self.assertEqual(got["saturating_duty"]["corresponding"], want["sat_corresponding"])


class DataSetChoice(unittest.TestCase):
    def test_a_copy_under_another_name_gives_the_same_values(self):
        bundled = vireo_json("props", "Toluene", "-T", "350", "-P", "1", "--json")
        source = os.path.join(SOURCE, "data", "plumb", "size", "pxprop.toml")
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "my data.toml")
            shutil.copy(source, copy)
            for mode in ("ZAK", "ROV"):
                with self.subTest(mode=mode):
                    got = vireo_json("--data-set", copy, "--mode", mode, "props", "Toluene", "-T", "350", "-P", "1",
                                     "--json")
                    self.assertEqual(got["properties"], bundled["properties"])


def main():
    global VIREO, PROBE, SOURCE
    parser = argparse.ArgumentParser()
    parser.add_argument("--vireo", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--source", required=True, help="the source tree (data set, example stream)")
    args, rest = parser.parse_known_args()
    VIREO, PROBE, SOURCE = args.vireo, args.probe, args.source
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
