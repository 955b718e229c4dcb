// The form item under the mouse pointer, in the current window.
#include "screen/form.h"

#include "screen/mouse.h"
#include "screen/window.h"

int form_pointer(const Form& form, int group, int page, int pos) {
    int wr = 0, wc = 0, ww = 0, wh = 0;
    window_info(&wr, &wc, &ww, &wh);
    const MouseState& m = mouse_state();
    return form_pointer_at(form, group, page, pos, m.row - wr, m.col - wc);
}
