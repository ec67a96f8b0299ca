// HistoryDayFile.h - the history's day files "HisTaskRecord_%s.xml".
//
// Each day's finished tasks are kept in the user folder in the day file of
// that day ("%Y%m%d", local time): the document of a task file
// (CTaskFileText::AppendDocumentHead) with one line for each record, the
// history's newest first. A record line holds every field of the record and
// both times also as local "%Y%m%d-%H%M%S" text (for a person reading the
// file; the reader takes the numbers).
#pragma once

#include "TaskRecord.h"

#include <afxstr.h>

#include <vector>

#include "TaskFileText.h"
class CTaskFileReadAhead;

// "HisTaskRecord_<strDay>.xml", strDay as "%Y%m%d".
CString GetDayFileName(const CString& strDay);

// The text lines of a field as a row shows them: one more than its line
// feeds.
int CountTextLines(CString strText);

// What a writer of many record lines keeps from line to line: a memo of
// each text field's latest values (CTaskFileAttrMemo), so that a text the
// records share is escaped once.
struct CDayFileLineMemo
{
	CTaskFileAttrMemo aFields[15];
};

// Puts one record line of a day file into the text; TRUE when a read of the
// line gives every text of the record back as it is. With pMemo the texts
// go through the memo (whose buffers must not change meanwhile).
BOOL AppendDayFileLine(CTaskFileText& text, const CTaskRecord* p, CDayFileLineMemo* pMemo = NULL);
// Asks the processor for the texts a line of the record will read (the
// record itself at hand: PrefetchTaskRecord), ahead of writing it.
void PrefetchDayFileLine(const CTaskRecord* p);

// Reads the records of one day file, in the file's order, as new records into
// *pAryRead (the caller owns them), and sets *pnFileLines to the most text
// lines a record's account or conditions take. *pbMemo stays TRUE only when
// the records are what every read of the unchanged file gives (a time the
// file does not hold is the time of the read; a record that could not be
// kept is missing). FALSE, with the reader's trace line, when the file's
// records cannot be read at all.
BOOL ReadDayFile(const CString& strPath, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines, BOOL* pbMemo);
// ReadDayFile on a worker thread, through a reader made on the calling
// thread: TRUE with the records (the caller owns them) and the most text
// lines when the file was read straight from its bytes and every record
// could be read as ReadDayFile reads it (each time the file holds, no record
// that could not be made). FALSE, with no records, leaves the read to
// ReadDayFile on the calling thread, at its point: nothing else has been
// done (no trace line, no clock, nothing remembered). Afterwards the calling
// thread adopts the read (CTaskFileReadAhead::Adopt) before it counts.
BOOL ReadDayFileAhead(const CString& strPath, CTaskFileReadAhead& reader, std::vector<CTaskRecord*>* pAryRead,
                      int* pnFileLines);
