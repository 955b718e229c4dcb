// Excise: every entry of the selected database leaves the dictionary, which
// is then packed (its indexes rebuilt by the pack), with the progress shown
// inside the menu's frame.
#include "dict/dict_entries.h"
#include "records/dbfdata.h"
#include "dict/main_menu.h"
#include "dict/menu_say.h"
#include "dict/menu_ops.h"
#include "kit/kit.h"
#include "screen/draw.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

constexpr int COLOUR_TEXT = 5;

void show_line(int row, const char* text) {
    put_sw(row, 2, COLOUR_TEXT, 25, text);
}

}  // namespace

int op_excise(std::string& sel) {
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return 0;
    sel = entry_base(sel);
    const size_t count = dict_db_entries(read_dict_entries(), sel).size();
    if (count == 0) return 0;
    if (!menu_yes("Excise %s: remove its %zu %s?", sel.c_str(), count, count == 1 ? "entry" : "entries")) return 0;
    // The deletions and the pack run under the exclusive open, in held mode.
    if (!dict_exclusive("Excise")) return 0;
    const int removed = excise_entries(sel);
    dict_shared();
    return removed;
}

int excise_entries(const std::string& sel) {
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return 0;
    video_state().box_style = 0;
    draw_menu_frame();
    fill_r(2, 2, COLOUR_TEXT, 9, 25, ' ');
    show_line(4, "     Deleting Entries");
    show_line(8, "   ... Please wait ...");
    refresh_w();

    // The entries leave with the pack, which publishes the table without
    // them in one step: a program killed on the way leaves the dictionary
    // as it was or as it is after the excise, never with some of them gone.
    const int was = kit_select(dict);
    const std::vector<DictEntry> entries = read_dict_entries();
    std::vector<long> drop;
    for (size_t i : dict_db_entries(entries, sel)) drop.push_back(entries[i].recno);
    kit_flush(-1);
    kit_top();
    if (drop.empty()) {
        kit_select(was);
        return 0;
    }
    show_line(4, "");
    show_line(8, "");
    show_line(6, "     Xbase Packing  ");
    refresh_w();
    const long removed = kit_pack_except(drop) == 0 ? static_cast<long>(drop.size()) : 0;
    kit_select(was);
    show_line(6, "");
    draw_menu_frame();
    repaint_w();
    return static_cast<int>(removed > 32767 ? 32767 : removed);
}
