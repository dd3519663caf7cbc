// Opening and closing the toolkit's extra controls: each control class is registered once,
// after the toolkit is open and before the OpenGL canvas class.
#pragma once

// 0; a second opening does nothing.
int zan_controls_open();
// 0; the classes stay registered, the kept get-colour dialog is destroyed.
int zan_controls_close();
