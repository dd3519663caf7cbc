// Tags and tag methods: per tag and event, the function consulted when built-in behaviour fails.
#pragma once

#include "kel/kel_object.h"

enum KelEvent {
    KEL_EVENT_GETTABLE,
    KEL_EVENT_SETTABLE,
    KEL_EVENT_INDEX,
    KEL_EVENT_GETGLOBAL,
    KEL_EVENT_SETGLOBAL,
    KEL_EVENT_ADD,
    KEL_EVENT_SUB,
    KEL_EVENT_MUL,
    KEL_EVENT_DIV,
    KEL_EVENT_POW,
    KEL_EVENT_UNM,
    KEL_EVENT_LT,
    KEL_EVENT_CONCAT,
    KEL_EVENT_GC,
    KEL_EVENT_FUNCTION,
};

extern const char *const kel_event_names[];

void kel_tags_init(KelState *state);
void kel_tags_free(KelState *state);
int kel_value_tag(const KelValue *value);
bool kel_event_allowed(int tag, int event);
int kel_event_lookup(const char *name);
int kel_event_lookup_checked(KelState *state, const char *name, int tag);
void kel_tag_check_valid(KelState *state, int tag);
void kel_tag_check_created(KelState *state, int tag);

// The method of a tag for an event, or NULL.
KelFunction *kel_tag_method(const KelState *state, int tag, int event);
