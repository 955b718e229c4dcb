// Field transfer for field inputs: their buffer, picture and width handed to
// the conversions. Kept apart so that the record side needs no screen header.
#include "screen/field.h"
#include "records/fieldxfer.h"

void fld_to_text(InputField& in, const TableCtx& t, const FieldEntry& f) {
    fld_to_text(in.buffer, in.picture, in.width, t, f);
}

void text_to_fld(const InputField& in, const TableCtx& t, const FieldEntry& f) {
    text_to_fld(in.buffer, in.picture, t, f);
}
