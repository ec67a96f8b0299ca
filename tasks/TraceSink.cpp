// TraceSink.cpp - the installed trace sink.
#include "stdafx.h"
#include "TraceSink.h"

#include <atomic>

static std::atomic<TRACE_SINK> s_pfnTraceSink{ nullptr };

void SetTraceSink(TRACE_SINK pfnSink)
{
	// Release pairs with the acquire in TraceLine: whatever the installer wrote beforehand is
	// visible to the sink it calls.
	s_pfnTraceSink.store(pfnSink, std::memory_order_release);
}

void TraceLine(LPCTSTR lpszText, int nFlag)
{
	// Loaded once, so the pointer tested is the one called even if SetTraceSink stores null in
	// between.
	TRACE_SINK pfnSink = s_pfnTraceSink.load(std::memory_order_acquire);
	if (pfnSink != nullptr)
		pfnSink(lpszText, nFlag);
}
