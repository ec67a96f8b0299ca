// afxwin.h - the MFC-style class library of the platform layer, in one include.
#pragma once

#include <windows.h>

#include "afxobj.h"
#include "afxstr.h"
#include "afxcoll.h"
#include "afxtime.h"
#include "afxfile.h"
#include "afxstate.h"
#include "afxgdi.h"
#include "afxwnd.h"
#include "afxctl.h"
