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
    if (!menu_yes("Excise %s: remove its %zu entries?", sel.c_str(), count)) return 0;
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

    long removed = 0;
    const int was = kit_select(dict);
    const std::vector<DictEntry> entries = read_dict_entries();
    for (size_t i : dict_db_entries(entries, sel))
        if (kit_delete(entries[i].recno) == 0) ++removed;
    kit_flush(-1);
    kit_top();
    if (removed == 0) {
        kit_select(was);
        return 0;
    }
    show_line(4, "");
    show_line(8, "");
    show_line(6, "     Xbase Packing  ");
    refresh_w();
    kit_pack();
    kit_select(was);
    show_line(6, "");
    draw_menu_frame();
    repaint_w();
    return static_cast<int>(removed > 32767 ? 32767 : removed);
}
