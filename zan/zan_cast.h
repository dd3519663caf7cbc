// Values that pass through the toolkit's untyped places: a pointer kept as an attribute's value,
// and a function kept in the callback registry or a class slot under one generic type.
#pragma once

#include "zan/zan_registry.h"

// A pointer stored as an attribute value ("set" keeps it as it is) and read back.
template <class T>
T zan_pointer_attr(const char *value) {
    return reinterpret_cast<T>(const_cast<char *>(value));
}
template <class T>
const char *zan_pointer_value(T pointer) {
    return reinterpret_cast<const char *>(pointer);
}

// Functions are kept with one type and called with their own: the casts pass through the generic
// function type.
template <class To, class From>
To zan_function_cast(From function) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}
template <class Fn>
ZanCallback zan_callback(Fn function) {
    return zan_function_cast<ZanCallback>(function);
}
