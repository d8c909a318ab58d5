#!/usr/bin/env python3
"""The layer check passes on the application and names every planted include
that runs against the layer order."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, '..', '..', 'scripts', 'check_layers.py')


def run(app_dir):
    done = subprocess.run([sys.executable, CHECK, app_dir], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_application_has_no_upward_include(self):
        code, lines = run(os.path.join(HERE, '..', '..', 'app'))
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)

    def test_planted_upward_includes_are_named(self):
        code, lines = run(os.path.join(HERE, 'planted', 'app'))
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines[:-1]), [
            'app/base/planted.h:2: includes "base/windows/zarnwindow.h" '
            '(GUI-free code includes a window)',
            'app/cropmodel/windows/planted.cpp:3: includes "processing/windows/zarnCalcValues.h" '
            '(processing is above cropmodel)',
            'app/data/planted.cpp:2: includes "cropmodel/season.h" (cropmodel is above data)',
        ])
        self.assertIn('3 include(s) against the layer order', lines[-1])


if __name__ == '__main__':
    unittest.main()
