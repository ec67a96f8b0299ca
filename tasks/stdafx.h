// stdafx.h - the common includes of the task records and files: the
// MFC-style class library and the XML DOM of the platform layer.
#pragma once

#include <afxwin.h>
#include <afxdisp.h>

#include <objbase.h>
#include <comdef.h>
#include <msxml2.h>
