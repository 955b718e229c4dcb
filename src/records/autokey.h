// The auto-increment key of an add: the next value of the key index is
// derived from the last stored key and reserved at once by storing a record
// with it, so that other users adding at the same time get the following
// values while this user is still typing the rest of the record.
#pragma once

struct FieldEntry;
struct InputField;
struct RowNode;
struct TableCtx;

// Attempts at storing the reservation. Another unique key of the record
// being added may already be held: before each further attempt the other
// fields are filled with a counting pattern. A failure the pattern cannot
// cure (the key value itself taken meanwhile, a file or lock error) ends
// the attempts at once.
constexpr int AUTO_KEY_ATTEMPTS = 8;

// Reserves the next key for the record in the buffer (the record being
// added, the current node). text, picture and width are the key field's
// edit text, picture and display width (0 means 80): on an empty table the
// edit text gives the key; otherwise the new key is written into it. The
// current node's prior copy then holds the reserved record as stored;
// nothing is reserved twice for one node. Returns 0 or a file-set code;
// when the reservation could not be stored the node has no prior copy and
// the user has been told.
int auto_key(char*& text, const char* picture, int width, TableCtx& t, RowNode** head, RowNode** cur,
             const FieldEntry& key);

// The same for the key field's input: its buffer, picture and width.
int auto_key(InputField& in, TableCtx& t, RowNode** head, RowNode** cur, const FieldEntry& key);
