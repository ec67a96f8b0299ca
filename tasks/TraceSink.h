// TraceSink.h - where the module's diagnostic lines go.
//
// Every floor of the module sends its trace lines with TraceLine. The
// application object installs the sink when it is constructed (its Trace
// carries a line into the host's log); it stays installed for the life of
// the loaded module. Before a sink is installed, lines are dropped.
#pragma once

#include <afxstr.h>

typedef void (*TRACE_SINK)(LPCTSTR lpszText, int nFlag);

void SetTraceSink(TRACE_SINK pfnSink);

// One diagnostic line, with the flag CVantorTradeViewApp::Trace takes.
void TraceLine(LPCTSTR lpszText, int nFlag);
