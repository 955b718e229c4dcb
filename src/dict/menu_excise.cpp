// Excise: every entry of the selected database leaves the dictionary, which
// is then packed (its indexes rebuilt by the pack), with the progress shown
// inside the menu's frame.
#include "dict/dict_entries.h"
#include "records/dbfdata.h"
#include "dict/main_menu.h"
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
    // The deletions and the pack run under the exclusive open, in held mode.
    if (dict < 0 || !dict_exclusive("Excise")) return 0;
    video_state().box_style = 0;
    draw_menu_frame();
    fill_r(2, 2, COLOUR_TEXT, 9, 25, ' ');
    show_line(4, "     Deleting Entries");
    show_line(8, "   ... Please wait ...");
    refresh_w();

    sel = entry_base(sel);
    long removed = 0;
    const int was = kit_select(dict);
    for (const DictEntry& e : read_dict_entries()) {
        if (entry_base(e.dbfname) != sel) continue;
        if (kit_delete(e.recno) == 0) ++removed;
    }
    kit_flush(-1);
    kit_top();
    if (removed == 0) {
        kit_select(was);
        dict_shared();
        return 0;
    }
    show_line(4, "");
    show_line(8, "");
    show_line(6, "     Xbase Packing  ");
    refresh_w();
    kit_pack();
    kit_select(was);
    dict_shared();
    show_line(6, "");
    draw_menu_frame();
    repaint_w();
    return static_cast<int>(removed > 32767 ? 32767 : removed);
}
