// "Edit text": the message on display goes to a temporary file in the
// current directory, created exclusively, the user's editor runs on it,
// and only an editor that ends without error has its file stored back.
// The temporary file is removed on every path.
#include "help/help_edit.h"

#include "help/help_files.h"
#include "platform/openfile.h"
#include "platform/files.h"
#include "platform/workfiles.h"
#include "screen/draw.h"
#include "screen/field.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"
#include "screen/shell_editor.h"

#include <cstdio>

namespace {

// Blanks before the word are skipped: "  vi -n" gives b = 2, the next blank at 4, and so "vi".
// Without a later blank, find returns npos and the count is still large enough for substr to take
// the rest.
std::string first_word(const std::string& command) {
    const std::size_t b = command.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return command.substr(b, command.find(' ', b) - b);
}

}  // namespace

bool editor_found(const std::string& command) {
    const std::string word = first_word(command);
    return !word.empty() && !plat::find_program(word).empty();
}

bool editor_dialog() {
    creat_w(9, 30, 7, 20);
    box_w(BOX_SINGLE, 5);
    hline_w(3, 1, 5, 20);
    put_s(2, 2, 5, " Editor Selection ");
    put_s(5, 3, 5, "Name: ");
    // Ten characters, the field's width, and the terminator; snprintf cuts a longer command to
    // fit.
    char buf[11] = {};
    std::snprintf(buf, sizeof buf, "%s", editor_command().c_str());
    InputField f;
    f.row = 5;
    f.col = 9;
    f.buffer = buf;
    f.picture = "BVVVVVVVVV";
    f.width = 10;
    f.edit_colour = 2;
    f.display_colour = 1;
    f.editor = edit_field;
    const KeyCode k = run_field(&f, nullptr);
    delete_w();
    if (k == Esc) return false;
    std::string name(buf);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A name of blanks only becomes an empty command, which invoke_editor then takes as nothing to
    // edit.
    const std::size_t b = name.find_first_not_of(' ');
    set_editor(b == std::string::npos ? "" : name.substr(b));
    return true;
}

int invoke_editor() {
    // The dialog appears only when the current command can't be found, and its answer isn't looked
    // up again: an empty one stops at the next line, any other goes on to run_editor.
    if (!editor_found(editor_command()) && !editor_dialog()) return 0;
    if (first_word(editor_command()).empty()) return 0;

    std::string path;
    const int fd = plat::create_temp("", editor_text_name(), path);
    if (fd < 0) {
        msg_box("%s", "invoke_editor(): can not create the temporary file");
        return 0;
    }
    // The descriptor only served to create the file; from here on everything works by path.
    plat::close_fd(fd);
    plat::work_file_add(path);
    if (!helptofile(path)) {
        plat::remove_file(path);
        return 0;
    }
    const int r = run_editor(path);
    int result = 0;
    // The result says that the editor ended without error, not that its text was stored: a failed
    // filetohelp still gives 1. Any other status leaves the message's stored version as it was.
    if (r == 0) {
        if (!filetohelp(path)) msg_box("%s", "invoke_editor(): filetohelp failed");
        result = 1;
    } else if (r < 0) {
        msg_box("%s", "The editor could not be started; the help text is unchanged.");
    } else {
        msg_box("The editor ended with an error (%d); the help text is unchanged.", r);
    }
    plat::remove_file(path);
    repaint_w();
    return result;
}
