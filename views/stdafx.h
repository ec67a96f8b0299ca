// stdafx.h - the common includes of the views: the MFC-style class library
// with its common and date controls, the report-grid kit and the XML DOM of
// the platform layer.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxdtctl.h>
#include <afxdisp.h>

#include <objbase.h>
#include <comdef.h>
#include <msxml2.h>

#include <xtpkit.h>
