// stdafx.h - the module's common includes: the MFC-style class library, the
// report-grid kit and the XML DOM of the platform layer.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxdtctl.h>
#include <afxdisp.h>

#include <objbase.h>
#include <comdef.h>
#include <msxml2.h>

#include <xtpkit.h>
