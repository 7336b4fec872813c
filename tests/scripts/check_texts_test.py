"""The check that lists texts a user sees which stand outside the text catalogue."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.environ.get("KONNEXA_CHECK_TEXTS",
                        os.path.join(os.path.dirname(__file__), "..", "..", "scripts",
                                     "check-texts"))


def check(*paths):
    return subprocess.run([sys.executable, SCRIPT, *paths], capture_output=True, text=True)


class CheckTextsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def source(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text).lstrip("\n"))
        return path

    def test_lists_each_text_a_user_sees_with_its_line(self):
        path = self.source("page.cpp", r'''
            #include "shell/page.h"
            const char* kTitle = "Verbindungen speichern";
            const char* kState = "ABHÖREN";
            std::string Count(int n) { return std::to_string(n) + " mal Aktualisiert"; }
            const char* kMarker = "►";
            const char* kQuoted = "Die Datei \"x\" fehlt";
            const char* kRaw = R"(Bitte warten)";
            ''')
        result = check(path)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            f'{path}:2: "Verbindungen speichern"',
            f'{path}:3: "ABHÖREN"',
            f'{path}:4: " mal Aktualisiert"',
            f'{path}:5: "►"',
            f'{path}:6: "Die Datei \\"x\\" fehlt"',
            f'{path}:7: "Bitte warten"',
        ])
        self.assertIn("6 text(s) outside the catalogue", result.stderr)

    def test_leaves_code_comments_and_includes_alone(self):
        path = self.source("code.cpp", r'''
            #include "texts/window.h"  // "Verbindungen" are counted here
            /* The "Einstellungen" section,
               "nicht überschrieben" */
            const char* kKey = "ShowAllEndpoints";
            const char* kFile = "proc/net/tcp";
            const char* kFormat = "%02d.%02d.%04d";
            const int kLarge = 1'000'000;
            const char kQuote = '"';
            const char* kName = "actAutoRefresh";
            ''')
        result = check(path)
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_the_programs_sources_pass(self):
        result = check()
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
