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

#include <atomic>
#include <vector>

#include "TaskFileText.h"
class CTaskFileReadAhead;

// Records that the reads of day files fill again instead of making new ones:
// the records of the view's last read, which the new read replaces and
// nothing points at any more. Filling a record again costs less than making
// a new one and freeing the old one, and its memory is in use already (no
// fresh pages): a text it holds that the file gives again stays as it is,
// and a text of its own is written over in place. The records are sorted
// by the day of their record time into one set per day of the new range,
// so that a day file read again fills the records it gave last time, in
// the same order (whose texts are mostly the same), and the readings of two
// files touch none of each other's texts; the others are shared by all.
//
// Threads: the readings of different days take records at the same time;
// one reading at a time takes from a day's own set, any from the shared
// ones, a run of them at a time. A record taken belongs to its taker. Make
// and destroy the object on the calling thread, and take what is left
// (TakeLeft) only once every reading thread has ended.
class CSpareRecords
{
public:
	// Takes the records over (the caller gives them up). aryBounds: the
	// days of the range, latest first: day i runs from aryBounds[i + 1]
	// up to aryBounds[i] (none when it holds fewer than two times).
	CSpareRecords(std::vector<CTaskRecord*>&& aryRecords, const std::vector<__time32_t>& aryBounds);
	// Frees what was not taken.
	~CSpareRecords();

	// The records no reading took; the object is then empty.
	std::vector<CTaskRecord*> TakeLeft();

	// One reading's use of the spares, for day nDay of the range (or none,
	// -1): Take gives a spare record, which the caller then owns, or NULL
	// when none is left.
	class CTaker
	{
	public:
		CTaker(CSpareRecords* pSpares, int nDay) : m_pSpares(pSpares), m_nDay(nDay), m_nAt(0), m_nEnd(0) {}
		CTaskRecord* Take()
		{
			if (m_pSpares == NULL)
				return NULL;
			if (m_nDay >= 0 && (size_t)m_nDay < m_pSpares->m_aryDays.size())
			{
				DAY& day = m_pSpares->m_aryDays[(size_t)m_nDay];
				if (day.nTaken < day.aryRecords.size())
				{
					CTaskRecord* p = day.aryRecords[day.nTaken];
					day.aryRecords[day.nTaken++] = NULL;
					return p;
				}
			}
			if (m_nAt == m_nEnd && !m_pSpares->Claim(&m_nAt, &m_nEnd))
				return NULL;
			CTaskRecord* p = m_pSpares->m_aryShared[m_nAt];
			m_pSpares->m_aryShared[m_nAt++] = NULL;
			return p;
		}

	private:
		CSpareRecords* m_pSpares;
		int m_nDay;
		size_t m_nAt;   // the run of shared records claimed: [m_nAt, m_nEnd)
		size_t m_nEnd;
	};

private:
	// A cache line of its own: the readings of two days take from theirs
	// at the same time.
	struct alignas(64) DAY
	{
		std::vector<CTaskRecord*> aryRecords;  // a taken record's entry is NULL
		size_t nTaken = 0;                     // those before it are taken
	};
	// Claims the next run of shared records; false when none is left.
	bool Claim(size_t* pnBegin, size_t* pnEnd);

	std::vector<DAY> m_aryDays;
	std::vector<CTaskRecord*> m_aryShared;  // of no day of the range; a taken record's entry is NULL
	std::atomic<size_t> m_nNext;            // the first shared record not yet claimed

	CSpareRecords(const CSpareRecords&) = delete;
	CSpareRecords& operator=(const CSpareRecords&) = delete;
};

// The day files' reading fills spare records of day nDay of the range.
struct DAYFILE_SPARES
{
	CSpareRecords* pSpares = NULL;
	int nDay = -1;
};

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
// records cannot be read at all. With spares the records are filled from
// them as long as there are any.
BOOL ReadDayFile(const CString& strPath, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines, BOOL* pbMemo,
                 DAYFILE_SPARES spares = DAYFILE_SPARES());
// ReadDayFile on a worker thread, through a reader made on the calling
// thread: TRUE with the records (the caller owns them) and the most text
// lines when the file was read straight from its bytes and every record
// could be read as ReadDayFile reads it (each time the file holds, no record
// that could not be made). FALSE, with no records, leaves the read to
// ReadDayFile on the calling thread, at its point: nothing else has been
// done (no trace line, no clock, nothing remembered). Afterwards the calling
// thread adopts the read (CTaskFileReadAhead::Adopt) before it counts.
BOOL ReadDayFileAhead(const CString& strPath, CTaskFileReadAhead& reader, std::vector<CTaskRecord*>* pAryRead,
                      int* pnFileLines, DAYFILE_SPARES spares = DAYFILE_SPARES());
