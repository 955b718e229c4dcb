"""Reading a tmux pane cell by cell: the characters and, from the SGR
sequences of capture-pane -e, each cell's foreground and background colour
as terminal colour numbers (0-15; None for the terminal's default) and its
reverse, bold and underline flags."""

import re

SGR = re.compile(r"\x1b\[([0-9;]*)m")


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "reverse", "underline")

    def __init__(self, ch, st):
        self.ch = ch
        self.fg, self.bg, self.bold, self.reverse, self.underline = st

    def __repr__(self):
        return "Cell(%r fg=%s bg=%s%s%s%s)" % (self.ch, self.fg, self.bg, " bold" if self.bold else "",
                                              " rev" if self.reverse else "", " ul" if self.underline else "")


def _apply(params, st):
    fg, bg, bold, rev, ul = st
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, bold, rev, ul = None, None, False, False, False
        elif c == 1:
            bold = True
        elif c == 4:
            ul = True
        elif c == 7:
            rev = True
        elif c == 22:
            bold = False
        elif c == 24:
            ul = False
        elif c == 27:
            rev = False
        elif 30 <= c <= 37:
            fg = c - 30
        elif 90 <= c <= 97:
            fg = c - 90 + 8
        elif 40 <= c <= 47:
            bg = c - 40
        elif 100 <= c <= 107:
            bg = c - 100 + 8
        elif c == 39:
            fg = None
        elif c == 49:
            bg = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            if c == 38:
                fg = codes[i + 2]
            else:
                bg = codes[i + 2]
            i += 2
        i += 1
    return fg, bg, bold, rev, ul


def cells(session):
    """The pane as rows of Cells (1-based access through at())."""
    out = []
    # Renditions carry over from one line to the next.
    st = (None, None, False, False, False)
    for line in session.screen(escapes=True):
        row = []
        pos = 0
        for m in SGR.finditer(line):
            for ch in line[pos:m.start()]:
                row.append(Cell(ch, st))
            st = _apply(m.group(1), st)
            pos = m.end()
        for ch in line[pos:]:
            row.append(Cell(ch, st))
        out.append(row)
    return out


def at(grid, row, col):
    """The cell at a 1-based row and column (a blank default cell past the
    end of a captured line)."""
    line = grid[row - 1] if row - 1 < len(grid) else []
    if col - 1 < len(line):
        return line[col - 1]
    # Trailing blanks are cut by tmux; they keep the line's last colours.
    last = line[-1] if line else Cell(" ", (None, None, False, False, False))
    return Cell(" ", (last.fg, last.bg, last.bold, last.reverse, last.underline))
