// The application's main function, the main dialog with its menu bar, and the two callbacks
// not tied to a source: exit (menu Exit and the close box) and about.
#pragma once

struct ZanElement;
struct AppData;

// Builds the record and the main dialog "Stelvo" and shows it centred; 0 when shown.
int app_dialog_create();
// The menu bar, registered under the handle name "app_menu".
ZanElement *app_menu_create(AppData *app);
// Releases the record with everything it owns; ZAN_CB_CLOSE ends the message loop.
int app_exit_cb(ZanElement *element);
int app_about_cb(ZanElement *element);

// The About text's format, filled with the toolkit's and the imaging toolkit's versions and
// the current rendering context's vendor, renderer and version.
extern const char app_about_format[];
