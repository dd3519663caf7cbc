// The application's callbacks are registered under their own names, a module's in one list.
#pragma once

#include <initializer_list>

#include "zan/zan_cast.h"
#include "zan/zan_registry.h"

struct AppCallback {
    const char *name;
    ZanCallback function;
};

// An entry of the list: the function under its own name, so the two cannot differ.
#define APP_CALLBACK(function) (AppCallback{#function, zan_callback(function)})

inline void app_callbacks_set(std::initializer_list<AppCallback> callbacks) {
    for (const AppCallback &callback : callbacks)
        zan_function_set(callback.name, callback.function);
}
