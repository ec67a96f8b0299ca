// vt_fixme.h - the one channel for what the platform does not port.
//
// A call, flag or mode that the platform accepts but does not carry out the
// way Windows does (SetMapMode with anything but MM_TEXT, a menu item drawn
// by its owner, ...) is reported here with one line of text. The channel
// writes each distinct text once to stderr ("vtplatform: FIXME <text>") and
// passes every report, repeats included, to the hook when one is set, so a
// test or a host can see that a path it takes meets something unported.
// Reports may come from any thread; the hook is called on the reporting
// thread, outside the channel's lock.
#pragma once

#include "windef.h"

typedef void (*VT_FIXME_HOOK)(const char* pszWhat, void* pContext);

// Reports one unported thing; the text is formatted like printf.
VT_API void VtFixme(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// Sets the hook (null for none) and returns the one it replaces.
VT_API VT_FIXME_HOOK VtSetFixmeHook(VT_FIXME_HOOK pfnHook, void* pContext);
