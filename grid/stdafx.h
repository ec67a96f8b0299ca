// stdafx.h - the common includes of the grid classes: the MFC-style class
// library and the report-grid kit of the platform layer.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <xtpkit.h>
