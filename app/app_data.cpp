// Finding the application record: its own file, so that every module that needs the record
// depends on it alone and not on the dialog that made it.
#include "app/app_data.h"

#include "zan/win/zan_win.h"
#include "zan/zan_cast.h"

AppData *app_data_of(ZanElement *element) {
    return zan_pointer_attr<AppData *>(zan_attr_get(element, "APP_DATA"));
}

AppData *app_data_global() {
    return zan_pointer_attr<AppData *>(zan_global_get("APP_DATA"));
}
