// TaskFileLines.h - the record lines of a large task file, built on several
// threads and handed on in their order.
//
// The text of a day of 100,000 records (some 57 MB) costs more to build
// than the disk takes to write it. Its lines are split into consecutive
// ranges; a few threads build the ranges, each into chunks of its own, and
// the calling thread hands the chunks to the text's sink in the order of the
// lines, while the next ones are built. The sink gets the same bytes in the
// same order, and only on the calling thread, as from a text built line by
// line; only the sizes of the pieces it is handed differ.
//
// Threads: every worker is started and joined inside AppendLinesInOrder, so
// none outlives the call (nor the module). The calling thread builds ranges
// too whenever the next one to hand on is not ready. With one thread, or
// for a text of few lines, every line is built on the calling thread
// straight into the text; a thread that cannot be started leaves its share
// to the others. At most a few ranges are built ahead of the one being
// handed on, so the text is never held whole, and a chunk's buffer, once
// handed on, is used again for a later one.
//
// What a range builder may touch on a worker: the records and texts it puts
// into lines, which nothing changes while the lines are built (read only:
// a text is read through its characters, never copied, so no string's share
// count is touched), state of its own for the range, and CTaskFileText (its
// code page tables are built before the workers start; its local times are
// cached per thread). A failure (an exception) while a range is built is
// thrown again on the calling thread once every worker has stopped.
#pragma once

#include "TaskFileText.h"

#include <cstddef>

// Builds the lines of one range into a text.
class CTaskFileLines
{
public:
	// Puts lines nFirst up to nEnd (not included) into the text, in order.
	// nRange numbers the ranges from 0 in the order of their lines. Called
	// once for each range, on any of the threads, for different ranges at
	// the same time.
	virtual void AppendRange(CTaskFileText& text, size_t nRange, size_t nFirst, size_t nEnd) = 0;

protected:
	~CTaskFileLines() = default;
};

// The threads a text is built on (and a range of day files read on): the
// processors this process may run on, at most four.
int GetTextThreadCount();

// The number of ranges nLines lines are split into on nThreads threads (1:
// one range, built straight into the text).
size_t CountLineRanges(size_t nLines, int nThreads);

// Puts lines 0 up to nLines into doc, which hands its text to a
// CTaskFileTextSink: what doc holds goes to the sink first, then each
// range's lines; doc then takes what comes after the lines.
//
// doc's sink may be two in one: pWrite, which takes the bytes on the
// calling thread, and pCompute, which only computes from them (a hash) and
// may take them on any thread, in order. Lines built on threads then go to
// each of the two apart, so that the calling thread writes while another
// computes; every line has gone to both when the call returns.
void AppendLinesInOrder(CTaskFileText& doc, size_t nLines, CTaskFileLines& lines, int nThreads,
                        CTaskFileTextSink* pWrite = NULL, CTaskFileTextSink* pCompute = NULL);
