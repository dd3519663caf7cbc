// Global attributes and the interface language.
//
// Globals are the attributes of one hidden "user" element that lives between toolkit open and
// close; a global that is not stored may still have a live value from the driver.
#pragma once

void zan_globals_open();
void zan_globals_close();
void zan_global_set(const char *name, const char *value); // by pointer, then the driver's hook
void zan_global_store(const char *name, const char *value);
const char *zan_global_get(const char *name);

void zan_language_set(const char *language); // keeps the caller's pointer
const char *zan_language_get();              // "" when none was set
