// Predefined modal dialogs: message, list, alarm, data entry, file and text.
//
// Each builds its dialog of ordinary elements, pops it up at the screen centre, reads the
// result and destroys the dialog. Button texts follow the interface language: "OK" and
// "Cancel" for "ENGLISH", else "Confirma" and "Cancela".
#pragma once

#include <stddef.h>

// A system message box with an OK button.
void zan_message_show(const char *title, const char *text);
// The message formatted printf-style (cut at 32767 characters).
void zan_message_show_format(const char *title, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Kind 1 (single choice): the chosen item from 0, -1 when cancelled or closed otherwise.
// Kind 2 (multiple choice): 1 confirmed, -1 cancelled, 0 closed otherwise; marks (one per
// item, in and out) hold 1 for a marked item. initial is from 1; columns and lines size the
// list in characters. At most 999 items are shown.
int zan_list_ask(int kind, const char *title, int count, const char *const *items, int initial,
                 int columns, int lines, int *marks);
// The number (1 to 3) of the pressed button; 0 when the first text is NULL or the dialog
// closed otherwise. The second and third texts may be NULL.
int zan_alarm_ask(const char *title, const char *message, const char *first, const char *second,
                  const char *third);
// Fields with labels and values; each value pointer is replaced by a new copy (the caller
// frees it with free()). 1 confirmed, -1 cancelled, 0 closed otherwise, -2 out of memory.
int zan_data_ask(int count, int max_chars, int visible_width, const char *title,
                 const char *const *labels, char **values);
// path (size bytes) holds "directory\pattern" and receives the chosen file: 0 an existing
// file, 1 a new name, -1 cancelled, -2 no file dialog, -3 NULL path, -4 the chosen path does
// not fit (path unchanged).
int zan_file_ask(char *path, size_t size);
// Edits the text in its buffer of size bytes (the editor takes no more): 1 confirmed, -1
// cancelled, 0 closed otherwise.
int zan_text_ask(const char *title, char *text, size_t size);
