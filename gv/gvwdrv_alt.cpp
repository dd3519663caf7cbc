// Alternative driver contexts: a table the Windows drivers' getters consult while its use
// is switched on.
#include "gv/gvwdrv.h"

static int gv_altctx_flag = 0;
static GvContextCell gv_altctx_table[8];

int gv_altctx_use(int flag) {
    int previous = gv_altctx_flag;
    if (flag != -1) gv_altctx_flag = flag;
    return previous;
}

void gv_altctx_register(GvContextCell *table) {
    for (int i = 0; i < 8; i++)
        if (table[i]) gv_altctx_table[i] = table[i];
}

GvContextCell gv_altctx_get(int index) {
    return index >= 0 && index < 8 ? gv_altctx_table[index] : nullptr;
}
