// Reading the numbers that the matrix's attribute names and values carry ("%d:%d", "WIDTH%d",
// "*:%d", ...). They come from callers: a number beyond the range of int does not read.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>

// A decimal int at the start of text (optional sign); the end of it, or null.
inline const char *zan_matrix_int_scan(const char *text, int *value) {
    if (!text) return nullptr;
    const char *digits = text + (*text == '+' || *text == '-');
    if (*digits < '0' || *digits > '9') return nullptr;
    errno = 0;
    char *end;
    long long n = strtoll(text, &end, 10);
    if (errno == ERANGE || n < -2147483647LL - 1 || n > 2147483647LL) return nullptr;
    *value = (int)n;
    return end;
}

// "%d" at the start of text, as sscanf reads it: what follows the number does not matter.
inline bool zan_matrix_int_read(const char *text, int *value) {
    return zan_matrix_int_scan(text, value) != nullptr;
}

// name is prefix followed by form, one of "%d", "%d:%d", "%d:*" and "*:%d" (prefix and the
// characters compared exactly); the numbers go to a and then b. As with sscanf, what follows
// the form does not matter.
inline bool zan_matrix_name_scan(const char *name, const char *prefix, const char *form, int *a,
                                 int *b) {
    size_t length = strlen(prefix);
    if (!name || strncmp(name, prefix, length) != 0) return false;
    const char *p = name + length;
    int *out[2] = {a, b};
    int next = 0;
    for (const char *f = form; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            int n;
            p = zan_matrix_int_scan(p, &n);
            if (!p) return false;
            *out[next++] = n;
            ++f;
        } else if (*p++ != *f) {
            return false;
        }
    }
    return true;
}
