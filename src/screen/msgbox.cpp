// Message boxes, notices and Yes/No questions: box geometry from the
// formatted text, the box window, and the standard-error form used before
// the window system is up.
#include "screen/msgbox.h"

#include "screen/choice.h"
#include "screen/draw.h"
#include "screen/keybar.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"

#include "util/datetime.h"
#include "util/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The formatted text of a box; boxes hold at most 512 bytes of text.
std::string format_text(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));
std::string format_text(const char* fmt, va_list ap) { return text_vformat(512, fmt, ap); }

void to_stderr(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

struct KindInfo {
    int base_height;
    int min_width;
};

// base_height is the height of a box with one line of text. A 5 stands for the top frame, the
// text, a blank row, the answer row at height - 1 and the bottom frame; a notice has no answers
// and needs only 3. min_width keeps the answers inside the frame when the text is shorter than
// they are.
KindInfo kind_info(BoxKind kind) {
    switch (kind) {
    case BOX_MESSAGE: return {5, 2};                                    // "Ok"
    case BOX_NOTICE: return {3, 1};
    case BOX_YES_NO: return {5, std::max(3 + 2 + 1, 6)};                // "Yes", "No"
    case BOX_YES_NO_CANCEL: return {5, std::max(3 + 2 + 6 + 2, 13)};    // and "Cancel"
    }
    return {5, 2};
}

int visible_width(std::string_view line) { return int(std::count_if(line.begin(), line.end(), [](char c) { return c != '^'; })); }

// The text cut into the lines of a box: at each "\n", and where a line is
// wider than `limit` columns ("^" marks take none) at its last blank before
// the edge, the blank dropped, so that no word is broken; a word wider than
// the whole line alone is cut at the edge.
std::vector<std::string> box_lines(std::string_view text, int limit) {
    std::vector<std::string> out;
    std::string line;
    int width = 0;
    std::size_t blank = std::string::npos;   // the line's last blank
    // Ends the line, the next one starting with `rest`.
    auto next_line = [&](std::string rest) {
        out.push_back(line);
        line = std::move(rest);
        width = visible_width(line);
        blank = std::string::npos;
    };
    for (char ch : text) {
        if (ch == '\n' || (ch == ' ' && width >= limit)) {
            next_line("");
            continue;
        }
        if (ch != '^' && width >= limit) {
            std::string rest;
            if (blank != std::string::npos) {
                rest = line.substr(blank + 1);
                line.resize(blank);
            }
            next_line(rest);
        }
        line += ch;
        if (ch == '^') continue;
        ++width;
        if (ch == ' ') blank = line.size() - 1;
    }
    out.push_back(line);
    return out;
}

// Frames the box and writes its text from row 2, column 3.
BoxGeometry open_box(const std::string& text, BoxKind kind) {
    BoxGeometry g = box_geometry(text, kind, screen_rows(), screen_cols());
    creat_w(g.row, g.col, g.height, g.width);
    fill_w(2, ' ');
    box_w(BOX_SINGLE, 2);
    const int last_row = g.height - kind_info(kind).base_height + 2;
    int row = 2;
    bool high = false;
    for (const std::string& line : box_lines(text, screen_cols() - 4)) {
        if (row > last_row) break;
        int col = 3;
        for (char ch : line) {
            if (ch == '^') {
                high = !high;
                continue;
            }
            put_c(row, col++, high ? 5 : 2, static_cast<unsigned char>(ch));
        }
        ++row;
    }
    return g;
}

// The box of a question: the text, and the choices (at most 4) centred on
// its last row, two columns apart, the one at preselected highlighted
// first. The index chosen, -1 for Esc or Tab; without the window system
// the text goes to standard error and the answer is -1.
int choose_in_box(const std::string& text, const char* const* labels, int count, int preselected) {
    count = std::clamp(count, 1, 4);
    if (!w_initialised()) {
        to_stderr(text);
        return -1;
    }
    int total = 0;
    for (int i = 0; i < count; ++i) total += static_cast<int>(std::string_view(labels[i]).size()) + (i ? 2 : 0);
    BoxGeometry g = open_box(text, count > 2 ? BOX_YES_NO_CANCEL : BOX_YES_NO);
    ChoiceItem items[5] = {};
    int col = std::max((g.width - total) / 2 + 1, 2);
    for (int i = 0; i < count; ++i) {
        items[i] = {g.height - 1, col, labels[i]};
        col += static_cast<int>(std::string_view(labels[i]).size()) + 2;
    }
    items[count] = {2, 1, nullptr};
    const int r = run_choices(items, std::clamp(preselected, 0, count - 1), -1);
    delete_w();
    return r;
}

// The text goes through "%s" so that a percent sign in it is not read as a format.
void date_message(const char* text) { msg_box("%s", text); }

}  // namespace

BoxGeometry box_geometry(std::string_view text, BoxKind kind, int rows, int cols) {
    const KindInfo k = kind_info(kind);
    const int limit = cols - 4;
    BoxGeometry g;
    const std::vector<std::string> lines = box_lines(text, limit);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, visible_width(line));
    g.text_width = std::min(std::max(widest, k.min_width), limit);
    g.width = g.text_width + 4;
    g.height = std::min(int(lines.size()) - 1 + k.base_height, rows);
    g.row = rows / 2 + 1 - g.height / 2;
    g.col = cols / 2 + 1 - g.width / 2;
    return g;
}

int msg_box(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    if (!w_initialised()) {
        to_stderr(text);
        return 1;
    }
    // The level is raised before the key bar registers its hot spot, so the spot belongs to this
    // box and goes with hot_drop(level). The bar itself must follow open_box, because it becomes a
    // child of the current window.
    hot_raise();
    const int level = hot_level();
    BoxGeometry g = open_box(text, BOX_MESSAGE);
    keybar({{Enter, "Select"}});
    printf_wc(g.height - 1, 1, 1, g.width, "%s", "Ok");
    cursor_w(g.height - 1, g.width / 2);
    for (;;) {
        KeyCode k = getkey();
        if (k == 0 || k == 'O' || k == 'o' || k == Enter || k == Esc || k == M_Release) break;
    }
    hot_drop(level);
    hot_lower();
    delete_w();
    return 1;
}

int msg_note(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    if (!w_initialised()) {
        to_stderr(text);
        return 0;
    }
    open_box(text, BOX_NOTICE);
    // The refresh must come before the delete: it puts the box on the screen, and the box then
    // stays visible, its window already gone, until the next refresh. getkey does one before it
    // waits.
    refresh_w();
    delete_w();
    return 0;
}

int ask_yes_no(int, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    static const char* const labels[] = {"Yes", "No"};
    return choose_in_box(text, labels, 2, 0) == 0 ? 1 : 0;
}

int ask_yes_no_cancel(int, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    static const char* const labels[] = {"Yes", "No", "Cancel"};
    const int r = choose_in_box(text, labels, 3, 0);
    return r == 0 ? 1 : r == 1 ? 0 : -1;
}

int ask_choice(const char* const* labels, int count, int preselected, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    return choose_in_box(text, labels, count, preselected);
}

void msg_install_hooks() { datetime_state().message_hook = date_message; }
