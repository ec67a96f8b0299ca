// TaskRecord.h - one conditional-order task, as host and module share it.
//
// The memory layout is part of the contract with the host: the host builds
// records and arrays of record pointers that the module reads and copies, and
// the module hands its own records back. Field order and widths must not
// change; on a 32-bit build the record is 88 bytes with the offsets checked
// below. Strings are the shared platform CString (one pointer wide, code page
// 950 text); the two times are 32-bit seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <afxstr.h>
#include <afxtime.h>

#include <cstddef>
#include <cstdint>

class CTaskRecord
{
public:
	CString    strRuleID;          // ID of the host's rule that produced the task
	CString    strTaskID;          // the key by which views, rows and commands name a task
	int        nStatus;            // task state (see the status helpers below)
	CString    strStatus;          // state as display text
	CString    strAccount;         // account as display text
	CString    strAccTradeID;      // account ID as the host's account list knows it
	__time32_t nSetTime;           // time the task was set up; orders the task list
	CString    strTouchProdID;     // trigger product
	CString    strTYPE;            // task type text
	CString    strTouchCond;       // trigger condition text
	CString    strTouchAct;        // action after the trigger
	CString    strOrderProdID;     // order (trade) product
	CString    strOrderCond;       // order condition text
	CString    strPursuePrice;     // price-chasing setting (ticks)
	CString    strSeperate;        // order splitting setting (quantity / count)
	int        nSendCount;         // number of orders sent
	CString    m_strProd1;         // first product of the stock filter; never stored in a file
	CString    m_strProd2;         // second product of the stock filter; never stored in a file
	CString    strRawSettingData;  // the host's raw setting data, opaque to the module
	CString    strRawRuleData;     // the host's raw rule data, opaque to the module
	int        nAccType;           // account type code 0-6; 99 = none
	__time32_t nHisSaveTime;       // time the record was put into history

public:
	// All strings empty, status and send count 0, account type 99, both
	// times "now". Inline: the host builds records from this header too.
	CTaskRecord()
		: nStatus(0)
		, nSetTime(CTime::GetCurrentTime().GetTime())
		, nSendCount(0)
		, nAccType(99)
		, nHisSaveTime(nSetTime)
	{
	}
	// Copies all 22 fields, strings by value: a copy is independent of the
	// host's record, which the host may free right after lending it.
	CTaskRecord(const CTaskRecord& src) = default;
	CTaskRecord& operator=(const CTaskRecord& src) = default;
	~CTaskRecord() = default;
};

// The layout the host relies on, checked wherever pointers are 32 bits wide.
#define TASKRECORD_CHECK_OFFSET(field, offset) \
	static_assert(sizeof(void*) != 4 || offsetof(CTaskRecord, field) == (offset), "CTaskRecord layout: " #field)
TASKRECORD_CHECK_OFFSET(strRuleID, 0);
TASKRECORD_CHECK_OFFSET(strTaskID, 4);
TASKRECORD_CHECK_OFFSET(nStatus, 8);
TASKRECORD_CHECK_OFFSET(strStatus, 12);
TASKRECORD_CHECK_OFFSET(strAccount, 16);
TASKRECORD_CHECK_OFFSET(strAccTradeID, 20);
TASKRECORD_CHECK_OFFSET(nSetTime, 24);
TASKRECORD_CHECK_OFFSET(strTouchProdID, 28);
TASKRECORD_CHECK_OFFSET(strTYPE, 32);
TASKRECORD_CHECK_OFFSET(strTouchCond, 36);
TASKRECORD_CHECK_OFFSET(strTouchAct, 40);
TASKRECORD_CHECK_OFFSET(strOrderProdID, 44);
TASKRECORD_CHECK_OFFSET(strOrderCond, 48);
TASKRECORD_CHECK_OFFSET(strPursuePrice, 52);
TASKRECORD_CHECK_OFFSET(strSeperate, 56);
TASKRECORD_CHECK_OFFSET(nSendCount, 60);
TASKRECORD_CHECK_OFFSET(m_strProd1, 64);
TASKRECORD_CHECK_OFFSET(m_strProd2, 68);
TASKRECORD_CHECK_OFFSET(strRawSettingData, 72);
TASKRECORD_CHECK_OFFSET(strRawRuleData, 76);
TASKRECORD_CHECK_OFFSET(nAccType, 80);
TASKRECORD_CHECK_OFFSET(nHisSaveTime, 84);
#undef TASKRECORD_CHECK_OFFSET
static_assert(sizeof(void*) != 4 || sizeof(CTaskRecord) == 88, "CTaskRecord is 88 bytes on 32-bit builds");
static_assert(sizeof(__time32_t) == 4 && sizeof(int) == 4, "32-bit time and int fields");

// Asks the processor for a record's memory ahead of its use: a list's records
// lie scattered over the heap, and a writer going through them waits on each
// more than it works on it.
inline void PrefetchTaskRecord(const CTaskRecord* p)
{
	if (p == NULL)
		return;
	// Every cache line the record touches: one that does not start on a
	// line's start reaches into one line more.
	const uintptr_t nFirst = (uintptr_t)p & ~(uintptr_t)63;
	const uintptr_t nLast = ((uintptr_t)p + sizeof(CTaskRecord) - 1) & ~(uintptr_t)63;
	for (uintptr_t n = nFirst; n <= nLast; n += 64)
		__builtin_prefetch((const void*)n);
}

// Before a writer's line of record i of its list (an array of CTaskRecord
// pointers): asks for the record eight lines ahead and, through pfnTexts,
// for the texts of the one four lines ahead, whose record is at hand by then.
template <class ARRAY> inline void PrefetchLinesAhead(const ARRAY& ary, int i, void (*pfnTexts)(const CTaskRecord*))
{
	const int n = (int)ary.GetSize();
	if (i + 8 < n)
		PrefetchTaskRecord((const CTaskRecord*)ary.GetAt(i + 8));
	if (i + 4 < n)
		pfnTexts((const CTaskRecord*)ary.GetAt(i + 4));
}

// The status rules of the module, in one place. The values are the host's;
// the module only tests them, on bits and values exactly as here.
enum TaskCommand
{
	TASKCMD_START,   // leaves out every task with any of the bits 1, 2, 4
	TASKCMD_STOP,    // leaves out the values 0, 8 and 16
	TASKCMD_DELETE,  // leaves out every task with bit 1 or bit 4 (executing)
};

// TRUE when the command leaves the task out of its ID list.
inline BOOL IsLeftOutOf(TaskCommand eCommand, int nStatus)
{
	switch (eCommand)
	{
	case TASKCMD_START:  return (nStatus & (1 | 2 | 4)) != 0;
	case TASKCMD_STOP:   return nStatus == 0 || nStatus == 8 || nStatus == 16;
	case TASKCMD_DELETE: return (nStatus & (1 | 4)) != 0;
	}
	return FALSE;
}

// Finished tasks (8 or 16) move to history, are deleted by "delete finished",
// stay out of the current task file and are skipped by check / uncheck all.
inline BOOL IsTaskFinished(int nStatus)
{
	return nStatus == 8 || nStatus == 16;
}

// What a row of the current view offers for a task, tested in this order:
// 0 -> check box, delete and start; bit 1 or 4 -> check box and stop;
// 2 or 16 -> nothing; 8 -> delete only; any other value -> as 0.
struct TASK_ROW_ACTIONS
{
	BOOL bCheckBox;
	BOOL bDelete;
	BOOL bStart;
	BOOL bStop;
};

inline TASK_ROW_ACTIONS GetTaskRowActions(int nStatus)
{
	if (nStatus == 0)
		return { TRUE, TRUE, TRUE, FALSE };
	if (nStatus & (1 | 4))
		return { TRUE, FALSE, FALSE, TRUE };
	if (nStatus == 2 || nStatus == 16)
		return { FALSE, FALSE, FALSE, FALSE };
	if (nStatus == 8)
		return { FALSE, TRUE, FALSE, FALSE };
	return { TRUE, TRUE, TRUE, FALSE };
}
