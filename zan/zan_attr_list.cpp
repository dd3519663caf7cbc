/*
 * Reads NAME=value lists through a tokenizer whose cursor and word buffer are file-level state.
 * zan_attr_list_input_set points the cursor at a text, and each zan_attr_list_token call advances
 * it past one token. zan_attr_list_parse drains tokens to the end, storing a pair at each comma,
 * while zan_attr_list_get writes the other direction into a static buffer.
 */
#include "zan/zan_attr_list.h"

#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <string.h>
#include <string>

enum { ZAN_ATTR_LIST_WORD_MAX = 255, ZAN_ATTR_LIST_TEXT_SIZE = 1024 };

static const char *zan_attr_list_input = "";
static char zan_attr_list_word[ZAN_ATTR_LIST_WORD_MAX + 1];

void zan_attr_list_input_set(const char *text) {
    zan_attr_list_input = text ? text : "";
}

const char *zan_attr_list_token_text() {
    return zan_attr_list_word;
}

static int zan_attr_list_word_end(char c) {
    return c == '\0' || strchr("=, \t\n\r\f\v", c);
}

int zan_attr_list_token() {
    // Control characters, spaces and bytes from 128 up are skipped between tokens, though a bare
    // word keeps such bytes inside it.
    const unsigned char *in = reinterpret_cast<const unsigned char *>(zan_attr_list_input);
    while ((*in >= 1 && *in <= 32) || *in >= 128) in++;
    size_t length = 0;
    int token = ZAN_ATTR_LIST_WORD;
    if (*in == '\0') {
        token = ZAN_ATTR_LIST_END;
    } else if (*in == ',' || *in == '=') {
        token = *in++ == ',' ? ZAN_ATTR_LIST_COMMA : ZAN_ATTR_LIST_EQUALS;
    } else if (*in == '"') {
        // A quoted word runs to the closing quote or the end of the text, keeping commas, equals
        // signs and spaces; characters past 255 are dropped.
        for (in++; *in && *in != '"'; in++)
            if (length < ZAN_ATTR_LIST_WORD_MAX) zan_attr_list_word[length++] = (char)*in;
        if (*in == '"') in++;
    } else {
        for (; !zan_attr_list_word_end((char)*in); in++)
            if (length < ZAN_ATTR_LIST_WORD_MAX) zan_attr_list_word[length++] = (char)*in;
    }
    // Only a word rewrites the buffer, so the last word stays readable after a comma or equals
    // sign.
    if (token == ZAN_ATTR_LIST_WORD) zan_attr_list_word[length] = '\0';
    zan_attr_list_input = reinterpret_cast<const char *>(in);
    return token;
}

void zan_attr_list_parse(ZanElement *element) {
    std::string name, value;
    bool have_name = false, have_value = false, expect_value = false;
    for (;;) {
        int token = zan_attr_list_token();
        if (token == ZAN_ATTR_LIST_WORD) {
            if (expect_value) {
                value = zan_attr_list_word;
                have_value = true;
            } else {
                name = zan_attr_list_word;
                have_name = true;
            }
        } else if (token == ZAN_ATTR_LIST_EQUALS) {
            expect_value = true;
        } else {
            // For A=1,B,C="x y" this stores A as "1", B with NULL and C as "x y"; a second word
            // before a comma replaces the first.
            if (have_name)
                zan_attr_store(element, name.c_str(), have_value ? value.c_str() : nullptr);
            have_name = have_value = expect_value = false;
            if (token == ZAN_ATTR_LIST_END) return;
        }
    }
}

ZanElement *zan_attr_list_set(ZanElement *element, const char *text) {
    if (!element || !text) return element;
    zan_attr_list_input_set(text);
    zan_attr_list_parse(element);
    return element;
}

const char *zan_attr_list_get(ZanElement *element) {
    static char text[ZAN_ATTR_LIST_TEXT_SIZE];
    if (!element) return nullptr;
    size_t used = 0;
    text[0] = '\0';
    for (const void *key = zan_dict_next(element->attributes, nullptr); key;
         key = zan_dict_next(element->attributes, key)) {
        const char *name = static_cast<const char *>(key);
        // A pointer value is no text to show.
        if (zan_dict_kind_get(element->attributes, name) != ZAN_DICT_VALUE_TEXT) continue;
        const char *value = zan_attr_get(element, name);
        int written = snprintf(text + used, sizeof text - used, "%s%s=\"%s\"", used ? "," : "",
                               name, value ? value : "");
        // The loop stops at the first entry that does not fit; snprintf has already written what
        // fitted of it.
        if (written < 0 || (size_t)written >= sizeof text - used) break;
        used += (size_t)written;
    }
    return text;
}
