// Attribute lists: NAME=value pairs separated by commas, values optionally in double quotes.
#pragma once

struct ZanElement;

enum ZanAttrListToken {
    ZAN_ATTR_LIST_END,
    ZAN_ATTR_LIST_WORD,
    ZAN_ATTR_LIST_COMMA,
    ZAN_ATTR_LIST_EQUALS,
};

// Stores each pair as a copy (a name without a value is removed); returns the element.
ZanElement *zan_attr_list_set(ZanElement *element, const char *text);
// The element's own attributes as name="value" entries separated by commas, in a 1024-byte
// buffer overwritten by the next call; a longer text is cut. Pointer values are left out.
const char *zan_attr_list_get(ZanElement *element);

// The reader and parser behind zan_attr_list_set. Words keep at most 255 characters.
void zan_attr_list_input_set(const char *text);
int zan_attr_list_token();
const char *zan_attr_list_token_text();
void zan_attr_list_parse(ZanElement *element);
