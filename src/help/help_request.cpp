// A help request: help_init at start-up, then for each F1 the files are
// opened, the message is locked for reading and shown, and everything is
// closed again; nothing stays open between two requests.
#include "help/help.h"

#include "platform/files.h"
#include "screen/helphook.h"
#include "screen/msgbox.h"
#include "screen/paths.h"
#include "screen/video.h"
#include "util/shell_editor.h"

#include <cstdio>

namespace {

HelpView g_view;
int g_last_result = 0;

void hook(int n) { g_last_result = help_show(n); }

}  // namespace

HelpView& help_view() { return g_view; }

void reset_help() {
    reset_help_files();
    g_view = HelpView{};
    g_last_result = 0;
    if (help_hook() == hook) set_help_hook(nullptr);
}

int help_init(const std::string& module) {
    editor_from_env();
    set_help_hook(hook);
    std::string found = plat::find_support_file(module + ".hlp");
    g_view.base = found.empty() ? module : cut_ext(found);
    return 1;
}

int help_request(int n) {
    if (n < 0 || !help_hook()) return 0;
    g_last_result = 0;
    help_hook()(n);
    return g_last_result;
}

int help_show(int n) {
    if (g_view.base.empty()) return 0;
    const int cursor = cursor_shape(CUR_HIDDEN);
    const int r = callhelp(g_view.base, n);
    cursor_shape(cursor);
    return r;
}

int callhelp(const std::string& b, int n) {
    if (n <= 0 || n > HELP_MAX_MESSAGE) return 0;
    HelpState& s = help_files();
    std::string base = b;
    cut_ext(base);
    g_view.top_line = 1;
    g_view.hoff = 0;
    g_view.end_flag = false;
    if (!open_help(base, n)) return 0;
    s.msg = n;
    if (!help_exists(n)) {
        if (!ask_yes_no(0, "%s", "Help message not found, Create it ?")) {
            close_help();
            return 0;
        }
        while (!help_exists(n) && !new_help(n))
            if (!ask_yes_no(0, "%s", "Help file is busy...\n      Retry?")) {
                close_help();
                return 0;
            }
    }
    s.msg = n;
    while (!lock_index_file(n, 1)) {
        if (!ask_yes_no(0, "%s", "Help file is busy...\n      Retry?")) {
            close_help();
            return 0;
        }
        refresh_w();
    }
    if (!read_index(n) || !read_hdr(s.rec) || !create_line_index() || !build_help_ndxfile(n)) {
        lock_index_file(n, 0);
        close_help();
        return 0;
    }
    help_sane(s.win);

    const WinTag* caller = get_tag_w();
    const bool temporary = caller == nullptr;
    if (temporary) {
        tag_w(&g_view.tag);
        caller = &g_view.tag;
    }
    scroll_help();
    lock_index_file(n, 0);
    close_help();
    if (!select_w(caller)) std::fprintf(stderr, "\ncallhelp(): cannot reselect original window\n");
    if (temporary && get_tag_w() == &g_view.tag) tag_w(nullptr);
    return 1;
}
