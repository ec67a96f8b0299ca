// xtpkit.h - the report-grid kit in one include: the report control and its
// model, the themed button, the colour manager, popup menus and the
// resource manager.
#pragma once

#include <afxwin.h>

#include "xtpcommon.h"
#include "xtbutton.h"
#include "xtpreport.h"
