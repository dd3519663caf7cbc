// The core's part of opening and closing the toolkit, and the walk that maps an element tree;
// the platform driver adds its own steps through the hooks of zan_driver.h.
#pragma once

struct ZanElement;

// Opens the dictionary engine, the handle tables, the callback registry, the description
// language's name registry, the class table, the global holder and the driver's tables, in this
// order: 0, or 1 when the dictionary engine cannot start, in which case nothing is open.
int zan_core_open();
// Destroys the global holder, closes the driver's tables, then the rest in reverse order.
void zan_core_close();

// Creates the native objects of a tree and lays it out: 0, 1 for NULL. Of a tree mapped already
// only the children not yet mapped are.
int zan_element_map(ZanElement *element);
