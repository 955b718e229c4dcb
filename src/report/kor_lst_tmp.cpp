/*
 * Supplies a kor_lst_run that does nothing and returns 0.
 */
#include "report/kor_lst_run.h"
int kor_lst_run() { return 0; }
