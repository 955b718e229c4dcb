// The report program's selection screen and the actions of its items.
#pragma once

#include "screen/choice.h"
#include "screen/keys.h"

// Items of the selection screen, in item order.
enum SelectItem : int {
    SEL_ALIGN = 0, SEL_PRINT, SEL_RANGE, SEL_KEY, SEL_DEVICE, SEL_PRINTER, SEL_EXIT, SEL_COMPARE, SEL_XREF,
    SEL_LEAVE = -1,   // a key that leaves the screen (Tab)
};

// The choice items (ended by the colour terminator) and the item each
// function key stands for.
extern const ChoiceItem select_items[];
// The item a key that ended the choice stands for, or SEL_LEAVE.
int select_key_item(KeyCode key);

// Draws the title and runs the screen in the current (full-screen) window
// until Exit, Esc or Tab.
void select_screen();

// The actions.
void act_align();
void act_print();
void act_ranges();
void act_key();
void act_device();
void act_printer();

// The output file name prompt: the device name edited in place.
void ask_output_file();
