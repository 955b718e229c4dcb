// A developer program for field input, forms, message boxes and pick lists
// on a real terminal: a form of three fields (character, numeric, date)
// walked through the form item table, a Yes/No question and a pick list with
// the type of match. When it ends it writes one line with the results to
// standard output and, when a file name is given, to that file.
//
//     formdemo [result-file]
#include "screen/screen.h"

#include "screen/choice.h"
#include "screen/field.h"
#include "screen/form.h"
#include "screen/helphook.h"
#include "screen/keybar.h"
#include "screen/msgbox.h"
#include "screen/picklist.h"

#include "util/alloc.h"

#include <cstdio>
#include <string>

namespace {

char g_name[21];
char g_amount[9];
char g_date[7];

KeyCode field_handler(int item, int mode, int row);

InputField g_fields[] = {
    {},
    {.row = 5, .col = 20, .buffer = g_name, .picture = "Xxxxxxxxxx", .help = 11, .width = 20,
     .type = IT_CHAR, .edit_colour = 3, .display_colour = 2, .options = 0x41, .editor = edit_field},
    {.row = 7, .col = 20, .buffer = g_amount, .picture = "zz,zz9.99", .help = 12, .width = 8,
     .type = IT_NUM, .edit_colour = 3, .display_colour = 2, .options = 0x41, .editor = edit_field},
    {.row = 9, .col = 20, .buffer = g_date, .picture = "MM/DD/YY", .help = 13, .width = 6,
     .type = IT_DATE, .edit_colour = 3, .display_colour = 2, .options = 0x41, .editor = edit_field,
     .validator = date_field_valid},
};

const FormItem g_items[] = {
    {},
    {1, 1, field_handler, 1, 0},
    {1, 1, field_handler, 1, 1},
    {1, 1, field_handler, 1, 2},
    {-1, 0, nullptr, 0, 0},
};

const Form g_form{g_items, g_fields, field_handler};

void main_keybar() {
    keybar({{F1, "Help"}, {Up, ","}, {Down, "Move"}, {F10, "Done"}, {Esc, "Exit"}});
}

KeyCode field_handler(int item, int, int) {
    static const KeyCode exits[] = {Tab, Up, Down, Left, Right, Bs, F10, 0};
    main_keybar();
    InputField* f = &g_fields[item];
    const KeyCode k = run_field(f, exits);
    show_field(f, f->display_colour);
    return k;
}

void show_help(int number) { msg_box("Help number %d\n^Enter^ closes this box.", number); }

// Walks the form; true when it was left past its last field or with F10.
bool walk_form() {
    int pos = form_first(g_form, 1);
    while (pos > 0) {
        const KeyCode k = g_items[pos].handler(pos, 0, 0);
        switch (k) {
        case Esc: pos = FORM_CANCEL; break;
        case F10: pos = FORM_END; break;
        case Up: pos = form_up(g_form, 1, 1, pos); break;
        case Down: pos = form_down(g_form, 1, 1, pos); break;
        case Left: case Bs: pos = form_prev(g_form, 1, pos); break;
        case M_Press: case M_Release: pos = form_pointer(g_form, 1, 1, pos); break;
        default: pos = form_next(g_form, 1, pos); break;
        }
    }
    return pos == FORM_END;
}

void draw_screen() {
    fill_w(1, ' ');
    box_w(BOX_DOUBLE, 5);
    printf_wc(1, 1, 5, screen_cols(), "%s", " Form demonstration ");
    put_s(5, 5, 1, "Name");
    put_s(7, 5, 1, "Amount");
    put_s(9, 5, 1, "Date");
    for (int i = 1; i <= 3; ++i) show_field(&g_fields[i], g_fields[i].display_colour);
    main_keybar();
}

}  // namespace

int main(int argc, char** argv) {
    alloc_init();
    init_w(25, 80);
    mouse_init();
    mouse_cursor(1);
    msg_install_hooks();
    set_help_hook(show_help);

    draw_screen();
    const bool done = walk_form();
    int save = -1, pick = 0, match = 0;
    if (done) {
        save = ask_yes_no(99, "Save the record of ^%s^ ?", g_name);
        static const char* const colours[] = {"Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
        pick = pick_list(colours, 6, "Pick a colour", -1, &match);
    }
    end_w(1);
    mouse_off();

    char line[160];
    std::snprintf(line, sizeof line, "RESULT name=[%s] amount=[%s] date=[%s] save=%d pick=%d match=%d\n",
                  g_name, g_amount, g_date, save, pick, match);
    std::fputs(line, stdout);
    std::fflush(stdout);
    if (argc > 1) {
        if (std::FILE* out = std::fopen(argv[1], "w")) {
            std::fputs(line, out);
            std::fclose(out);
        }
    }
    return 0;
}
