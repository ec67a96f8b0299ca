// windows.h - the Win32-style API of the platform layer, in one include.
#pragma once

#include "windef.h"
#include "winnls.h"
#include "mbstring.h"
#include "wintime.h"
#include "winfile.h"
#include "winsys.h"
#include "winres.h"
#include "wingdi.h"
#include "winuser.h"
#include "windlg.h"
#include "winctrl.h"
#include "vt_fixme.h"
