// Named driver attributes: each canvas holds a table of entries its driver registered.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gv/gv_core.h"

// Searches linearly by exact name. index is written only on a match, and a null record (no active
// canvas) or a null name gives null.
GvAttrExt *gv_attrext_find(GvCanvasRec *rec, const char *name, int *index)
{
    if (!rec || !name)
        return nullptr;
    for (int i = 0; i < rec->attr_ext_count; i++) {
        if (strcmp(rec->attr_ext[i]->name, name) == 0) {
            if (index)
                *index = i;
            return rec->attr_ext[i];
        }
    }
    return nullptr;
}

int gv_attrext_register(GvCanvasRec *rec, GvAttrExt *entry)
{
    int index;
    // A repeated name replaces the stored pointer in its old position, so the count does not grow.
    if (gv_attrext_find(rec, entry->name, &index)) {
        rec->attr_ext[index] = entry;
        return 0;
    }
    if (rec->attr_ext_count >= GV_ATTREXT_MAX)
        return -1; // the table is full: refused rather than written past its end
    rec->attr_ext[rec->attr_ext_count++] = entry;
    return 0;
}

void gv_attrext_set(const char *name, void *value)
{
    GvAttrExt *entry = gv_attrext_find(gv_active, name, nullptr);
    // With no active canvas, an unknown name or an entry without a setter, nothing happens.
    if (entry && entry->set)
        entry->set(value);
}

void gv_attrext_set_fmt(const char *name, const char *format, ...)
{
    // Output longer than 1023 characters is cut. The setter gets a pointer to this stack buffer,
    // valid only during the call.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gv_attrext_set(name, text);
}

void *gv_attrext_get(const char *name)
{
    GvAttrExt *entry = gv_attrext_find(gv_active, name, nullptr);
    return entry && entry->get ? entry->get() : nullptr;
}
