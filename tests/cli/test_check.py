"""Tests of `vireo check`, run as a user runs it.

    test_check.py --vireo PATH --source DIR [unittest args]
"""
import argparse
import os
import subprocess
import sys
import unittest

VIREO = SOURCE = None


def check(*args):
    return subprocess.run([VIREO, "check", *args], capture_output=True, text=True)


class Check(unittest.TestCase):
    def test_bundled_data_set_is_clean_and_covered(self):
        r = check()
        self.assertEqual(r.returncode, 0, r.stdout[-2000:] + r.stderr)
        self.assertRegex(r.stdout, r"\n(\d+) components checked: 0 errors, 0 warnings\n$")
        # The coverage table: each property with its stored range.
        self.assertRegex(r.stdout, r"Toluene\n  liquid density +[0-9.]+ to [0-9.]+ K\n")

    def test_broken_data_set_names_each_fault_with_its_place(self):
        fixture = os.path.join(SOURCE, "tests", "fixtures", "check", "pxprop.toml")
        r = check(fixture)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        expected = [
            (7, "warning", "slot 'Tcc' is not one the library reads; did you mean 'Tc'?"),
            (8, "error", "\"Type\" 'Aromatic Liquidd' names no object"),
            (12, "error", "slot \"Tc\" of \"Beta\" holds a text"),
            (13, "error", "slot \"Pc\" of \"Beta\" is 1 \"FURLONG\": its unit cannot be converted"),
            (14, "error", "slot \"Omega\": a boolean"),
            (16, "error", "fraction basis 'volume'"),
            (19, "error", "the fractions of 'Mix comp' sum to 0.9, not 1"),
            (21, "error", "member 'Betta' names no object; did you mean 'Beta'?"),
            (24, "error", "'Loop A' leads back to itself"),
        ]
        for line, kind, text in expected:
            with self.subTest(text=text):
                self.assertIn(f"{fixture}:{line}: {kind}: ", r.stdout)
                found = [l for l in r.stdout.splitlines() if l.startswith(f"{fixture}:{line}: {kind}: ")]
                self.assertTrue(any(text in l for l in found), found)
        self.assertIn("components checked: 8 errors, 1 warnings", r.stdout)
        # A property that needs the text-valued Tc is not available, and says why.
        self.assertRegex(r.stdout, r"Beta\n(  .*\n)*  vapour pressure +not available \(Beta: no usable \"Tc\"")

    def test_a_data_set_that_cannot_be_read_fails(self):
        r = check(os.path.join(SOURCE, "tests", "fixtures", "no-such-file.toml"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("no-such-file.toml", r.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vireo", required=True)
    parser.add_argument("--source", required=True)
    args, rest = parser.parse_known_args()
    VIREO, SOURCE = args.vireo, args.source
    unittest.main(argv=[sys.argv[0], *rest])
