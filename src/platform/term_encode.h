// Encoding screen updates for the terminal: attribute changes, cursor moves
// and runs of cells, each sent by the shortest means the terminal's
// description offers. Internal to the Linux layer.
#pragma once

#include "platform/term_state.h"

#include <cstdint>

namespace plat {

// Makes the terminal write with PC attribute a from here on.
void term_set_attr(TermState& t, uint8_t a);
// Puts the terminal's cursor on a cell (0-based).
void term_move_to(TermState& t, int row, int col);
// Brings the first limit cells of one row up to date: sends those of want
// that differ from what the terminal shows (every one with all) and records
// them as shown. Cells from limit on are neither written nor erased.
void term_update_row(TermState& t, int row, const PhysCell* want, int limit, bool all);

}  // namespace plat
