"""scripts/deps.sh on a PATH whose dpkg-query finds nothing installed and
whose apt-get records what it is asked for: the build-and-run set alone
without arguments, the test set too with --tests; and the two callers ask
for the set they need."""
import os
import subprocess
import tempfile
import unittest

SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", "."))
DEPS = os.path.join(SOURCE, "scripts", "deps.sh")


class Deps(unittest.TestCase):
    def asked(self, *args):
        with tempfile.TemporaryDirectory() as d:
            log = os.path.join(d, "apt.log")
            for name, body in (("dpkg-query", "exit 1"),
                               ("apt-get", 'echo "$@" >> %s' % log),
                               ("sudo", '"$@"')):
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write("#!/bin/sh\n%s\n" % body)
                os.chmod(path, 0o755)
            env = dict(os.environ, PATH=d + ":/usr/bin:/bin")
            r = subprocess.run(["bash", DEPS, *args], env=env, capture_output=True, text=True,
                               timeout=30)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(log) as f:
                lines = f.read().splitlines()
        installs = [l.split() for l in lines if l.split()[:1] == ["install"]]
        self.assertEqual(len(installs), 1, lines)
        return {w for w in installs[0][1:] if not w.startswith("-")}

    def test_build_and_run_set_leaves_the_test_tools_out(self):
        got = self.asked()
        self.assertTrue({"cmake", "g++", "libncurses-dev"} <= got, got)
        for p in ("postgresql", "libgtest-dev", "python3-dbf", "tmux", "lintian", "ghostscript"):
            self.assertNotIn(p, got)

    def test_tests_set_adds_the_test_tools(self):
        got = self.asked("--tests")
        self.assertTrue({"cmake", "g++", "libncurses-dev", "postgresql", "libgtest-dev",
                         "libbenchmark-dev", "tmux", "python3-dbf", "lintian", "dpkg-dev"} <= got, got)

    def test_an_unknown_argument_is_refused(self):
        r = subprocess.run(["bash", DEPS, "--everything"], capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 2)
        self.assertIn("usage", r.stderr)

    def test_callers_ask_for_their_set(self):
        def deps_lines(script):
            with open(os.path.join(SOURCE, "scripts", script)) as f:
                return [l.strip() for l in f if "deps.sh" in l and not l.lstrip().startswith("#")]
        self.assertEqual(deps_lines("build-and-run.sh"), ['"$top/scripts/deps.sh"'])
        self.assertEqual(deps_lines("test.sh"), ['"$top/scripts/deps.sh" --tests'])


if __name__ == "__main__":
    unittest.main()
