// A help request: help_init at start-up, then for each F1 the files are
// opened, the message is locked for reading and shown, and everything is
// closed again; nothing stays open between two requests.
#include "help/help.h"
#include "help/help_user.h"

#include "platform/files.h"
#include "screen/helphook.h"
#include "screen/msgbox.h"
#include "screen/paths.h"
#include "screen/video.h"
#include "screen/shell_editor.h"

#include <cstdio>

namespace {

// A hook returns nothing, so the result is left in last_result, where help_request() picks it up.
void hook(int n) { help_view_state().last_result = help_show(n); }

}  // namespace

HelpView& help_view_state() {
    static HelpView s;
    return s;
}

void help_reset() {
    help_files_reset();
    help_view_state() = HelpView{};
    // The hook is taken out only if it is the one from here; a hook set by someone else stays.
    if (help_hook() == hook) set_help_hook(nullptr);
}

int help_init(const std::string& module) {
    editor_from_env();
    set_help_hook(hook);
    // The user's own copy, made by an earlier edit, before the shipped files.
    const std::string mine = help_user_base(module);
    std::string found = mine.empty() ? plat::find_support_file(module + ".hlp") : mine + ".hlp";
    help_view_state().base = found.empty() ? module : cut_ext(found);
    help_sweep_work_files(help_view_state().base);
    return 1;
}

int help_request(int n) {
    if (n < 0 || !help_hook()) return 0;
    // Cleared first, so that an installed hook which does not set a result gives 0 rather than the
    // answer of the previous request.
    help_view_state().last_result = 0;
    help_hook()(n);
    return help_view_state().last_result;
}

int help_show(int n) {
    if (help_view_state().base.empty()) return 0;
    const int cursor = cursor_shape(CUR_HIDDEN);
    const int r = callhelp(help_view_state().base, n);
    cursor_shape(cursor);
    return r;
}

int callhelp(const std::string& b, int n) {
    if (n <= 0 || n > HELP_MAX_MESSAGE) return 0;
    HelpState& s = help_files_state();
    std::string base = b;
    cut_ext(base);
    help_view_state().top_line = 1;
    help_view_state().hoff = 0;
    help_view_state().end_flag = false;
    if (!open_help(base, n)) return 0;
    s.msg = n;
    if (!help_exists(n)) {
        if (!ask_yes_no(0, "%s", "Help message not found, Create it ?")) {
            close_help();
            return 0;
        }
        // Files that cannot be written take the message in the user's copy.
        if (s.read_only && !help_use_user_copy()) {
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
        tag_w(&help_view_state().tag);
        caller = &help_view_state().tag;
    }
    scroll_help();
    lock_index_file(n, 0);
    close_help();
    if (!select_w(caller)) std::fprintf(stderr, "\ncallhelp(): cannot reselect original window\n");
    if (temporary && get_tag_w() == &help_view_state().tag) tag_w(nullptr);
    return 1;
}
