// Widths of the dictionary's numeric fields, taken from their pictures.
#include "dict/dict_record.h"

int picture_dbf_width(const char* picture) {
    int n = 0;
    for (const char* p = picture; *p; ++p) {
        if (*p == 'z' || *p == 'Z' || *p == '9' || *p == '.' || *p == '$') ++n;
    }
    return n;
}
