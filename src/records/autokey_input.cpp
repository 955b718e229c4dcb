// The auto-increment key for the key field's input: its buffer, picture and
// width handed to auto_key.
#include "records/autokey.h"
#include "screen/field.h"

int auto_key(InputField& in, TableCtx& t, RowNode** head, RowNode** cur, const FieldEntry& key) {
    return auto_key(in.buffer, in.picture, in.width, t, head, cur, key);
}
