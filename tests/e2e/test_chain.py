"""Chaining and the command runner, run through the helper program chainprog:
one program replacing itself by another with arguments, the failures of
chain, commands and the interactive shell coming back to the saved
directory, and the editor launch."""
import os
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("KORAL_BUILD", "build-test")
PROG = os.path.join(os.path.abspath(BUILD), "tests", "records", "chainprog")


def run(args, stdin=b"", env=None, cwd=None):
    e = dict(os.environ)
    e.update(env or {})
    return subprocess.run([PROG] + args, input=stdin, capture_output=True, env=e, cwd=cwd, timeout=30)


def lines(r):
    return r.stdout.decode().splitlines()


class Chain(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = os.path.realpath(self.dir.name)

    def tearDown(self):
        self.dir.cleanup()

    def test_chains_to_another_program_with_its_arguments(self):
        r = run(["chain", "chainprog", "echo", "a b", "c;d"], cwd=self.cwd)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(lines(r), ["argv[0]=chainprog", "argv[1]=echo", "argv[2]=a b", "argv[3]=c;d",
                                         "cwd=" + self.cwd])

    def test_program_name_in_any_case_and_with_a_dos_extension(self):
        for name in ["CHAINPROG", "ChainProg.EXE", "chainprog.com"]:
            r = run(["chain", name, "echo"], cwd=self.cwd)
            self.assertEqual(r.returncode, 0, (name, r.stderr))
            self.assertEqual(lines(r)[:2], ["argv[0]=" + name, "argv[1]=echo"])

    def test_missing_program(self):
        for stdin in [b"\n", b""]:
            r = run(["chain", "NOSUCHPROG", "x"], stdin=stdin, env={"PATH": "/nonexistent"}, cwd=self.cwd)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stderr.decode(), "\nError EXECing NOSUCHPROG\n\nPress Return ")
            self.assertEqual(r.stdout, b"")

    def test_program_is_never_run_through_a_shell(self):
        r = run(["chain", "chainprog echo; touch pwned"], stdin=b"\n", cwd=self.cwd)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Error EXECing chainprog echo; touch pwned", r.stderr.decode())
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "pwned")))

    def test_empty_name_ends_with_zero(self):
        r = run(["chain", ""], cwd=self.cwd)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout, b"")
        self.assertEqual(r.stderr, b"")

    def test_at_most_fifteen_arguments(self):
        args = ["echo"] + ["w%d" % i for i in range(2, 16)]   # 15 arguments
        r = run(["chain", "chainprog"] + args, cwd=self.cwd)
        self.assertEqual(r.stderr, b"")
        self.assertEqual(len(lines(r)), 1 + 15 + 1)
        r = run(["chain", "chainprog"] + args + ["w17", "w18"], cwd=self.cwd)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr.decode(), "var arg overflow in chain()...\n")
        out = lines(r)
        self.assertEqual(out[1:-1], ["argv[%d]=%s" % (i + 1, a) for i, a in enumerate(args)])


class Commands(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = os.path.realpath(self.dir.name)
        self.other = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()
        self.other.cleanup()

    def test_command_that_changes_directory_returns_to_the_saved_one(self):
        other = os.path.realpath(self.other.name)
        r = run(["run", "cd '%s' && pwd && touch here" % other], cwd=self.cwd)
        self.assertEqual(r.stdout.decode().splitlines(), [other, "result=0", "cwd=" + self.cwd])
        self.assertTrue(os.path.exists(os.path.join(other, "here")))

    def test_result_is_the_exit_status(self):
        r = run(["run", "exit 7"], cwd=self.cwd)
        self.assertIn("result=7", lines(r))

    def test_further_words_are_separate_arguments(self):
        r = run(["run", "printf '[%s]\\n'", "a b", "c;touch pwned", "$HOME"], cwd=self.cwd)
        self.assertEqual(lines(r)[:3], ["[a b]", "[c;touch pwned]", "[$HOME]"])
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "pwned")))

    def test_interactive_shell_with_prompt_and_message(self):
        script = b"echo \"PROMPT=$PROMPT\"; cd /; exit 3\n"
        r = run(["run", ""], stdin=script, env={"SHELL": "/bin/sh"}, cwd=self.cwd)
        self.assertEqual(lines(r), ["PROMPT=$P$G[CHAINPRO]", "result=3", "cwd=" + self.cwd])
        self.assertEqual(r.stderr.decode(), "\n\t   Type EXIT to return to CHAINPRO ...\t\t\n")

    def test_shell_that_cannot_start_gives_minus_one(self):
        r = run(["run", ""], env={"SHELL": "/nonexistent/shell"}, cwd=self.cwd)
        self.assertIn("result=-1", lines(r))
        self.assertIn("cwd=" + self.cwd, lines(r))

    def test_editor_gets_the_file_as_one_argument(self):
        name = os.path.join(self.cwd, "my notes; touch pwned")
        with open(name, "w") as f:
            f.write("hello\n")
        r = run(["edit", name], env={"ED": "cat", "EDITOR": "false"}, cwd=self.cwd)
        self.assertEqual(lines(r), ["hello", "result=0"])
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "pwned")))
        e = dict(os.environ)
        e.pop("ED", None)
        e["EDITOR"] = "cat -n"
        r = subprocess.run([PROG, "edit", name], capture_output=True, env=e, cwd=self.cwd, timeout=30)
        self.assertEqual(lines(r), ["     1\thello", "result=0"])
        e.pop("EDITOR")
        r = subprocess.run([PROG, "edit", name], capture_output=True, env=e, cwd=self.cwd, timeout=30)
        self.assertEqual(lines(r), ["result=-1"])


if __name__ == "__main__":
    unittest.main()
