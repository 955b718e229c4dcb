"""Tests that need an outside program or module (dbfread, XBase::Index, the
sqlite3 shell, PostgreSQL, tmux, ...): where it is missing the test is
skipped on a developer's machine but fails where CI is set, since the CI
machine installs every such tool (scripts/deps.sh --tests): a missing one there is
a broken set-up, not a reason to pass."""
import os
import shutil
import subprocess
import unittest

PERL = "/usr/bin/perl"


def in_ci():
    return bool(os.environ.get("CI"))


def require_tool(present, what):
    """Ends the test when `present` is false: a failure under CI, a skip elsewhere."""
    if present:
        return
    if in_ci():
        raise AssertionError("%s is needed (scripts/deps.sh --tests installs it)" % what)
    raise unittest.SkipTest("%s is not installed" % what)


def have_command(name):
    return shutil.which(name) is not None


def optional_tool(name):
    """The path of a program a test uses when it is there: None on a
    developer's machine without it, a failure under CI."""
    found = shutil.which(name)
    if not found and in_ci():
        raise AssertionError("%s is needed (scripts/deps.sh --tests installs it)" % name)
    return found


def have_xbase():
    """Perl's XBase::Index (Debian's libdbd-xbase-perl), the independent .NDX reader."""
    if not os.access(PERL, os.X_OK):
        return False
    r = subprocess.run([PERL, "-MXBase::Index", "-e", "print 1"], capture_output=True)
    return r.returncode == 0 and r.stdout == b"1"
