// The toolbar: source buttons, option buttons and the two sliders, with their callbacks.
#pragma once

struct ZanElement;
struct AppData;

ZanElement *app_toolbar_create(AppData *app);
int user1_cb(ZanElement *element);
int user2_cb(ZanElement *element);
int user3_cb(ZanElement *element);
int user_val1_cb(ZanElement *element, double value);
int user_val2_cb(ZanElement *element, double value);
