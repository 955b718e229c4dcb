// The kit adaptor's error mapping: kit error numbers to the file set's
// codes, with the "dBASE kit" message for the numbers it cannot map.
#include "records/kitdb_internal.h"

#include "kit/kit.h"
#include "screen/msgbox.h"

int kit_fail(int db, const char* tag) {
    const int number = kit_error();
    switch (number) {
    case KIT_OK: return DB_FAIL;
    case KIT_E_NO_TABLE: return DB_NOT_OPEN;
    case KIT_E_OPEN:
    case KIT_E_NO_FILE:
    case KIT_E_MISSING: return DB_NO_FILE;
    case KIT_E_NO_KEY:
    case KIT_E_RECNO: return DB_NOT_FOUND;
    case KIT_E_LOCKED: return DB_LOCKED;
    case KIT_E_NOT_LOCKED: return DB_NOT_LOCKED;
    default:
        if (db == 0)
            msg_box("%s:\n Error %d\n Ret Code %s", "dBASE kit", number, tag);
        else
            msg_box("%s:\n Error %d\n File %s\n Ret Code %s", "dBASE kit", number,
                    db > 0 && db < DB_MAX ? db_slot(db).name : "", tag);
        return DB_FAIL;
    }
}
