// TaskIdIndex.h - how many records of a view's task list carry each task ID.
//
// FindTaskRec asks it first: a push of a new task (the common case) learns
// that no record has its ID without looking at the list. The view keeps it
// in step with the list: every record put into the list is Added, every
// record taken out is Removed, clearing the list Clears it. As a guard, an
// index whose record count differs from the list's size is rebuilt from the
// list before it is asked (a bulk change such as a day file's read). It also
// knows whether the current view's list is still ordered by set time.
#pragma once

#include "TaskRecord.h"

#include <afxcoll.h>

#include <string>
#include <string_view>
#include <unordered_map>

class CTaskIdIndex
{
public:
	// The task ID as the list's comparison sees it: the bytes up to the first
	// terminator.
	static std::string_view Key(const CString& strTaskID) { return std::string_view((LPCTSTR)strTaskID); }

	void Added(const CString& strTaskID, const CTaskRecord* pRecord = NULL)
	{
		ENTRY& entry = m_mapCount[std::string(Key(strTaskID))];
		entry.pRecord = ++entry.nCount == 1 ? pRecord : NULL;
		++m_nRecords;
	}

	void Removed(const CString& strTaskID)
	{
		auto it = m_mapCount.find(Key(strTaskID));
		if (it != m_mapCount.end())
		{
			if (--it->second.nCount == 0)
				m_mapCount.erase(it);
			else
				it->second.pRecord = NULL;  // which one is left is not known
		}
		--m_nRecords;
	}

	// The one record with the ID is now this one (it replaced the other).
	void Replaced(const CString& strTaskID, const CTaskRecord* pRecord)
	{
		auto it = m_mapCount.find(Key(strTaskID));
		if (it != m_mapCount.end())
			it->second.pRecord = it->second.nCount == 1 ? pRecord : NULL;
	}

	void Clear()
	{
		m_mapCount.clear();
		m_nRecords = 0;
		m_bOrdered = TRUE;
	}

	// Whether the list is ordered by set time, newest first, without a null
	// entry: then the place of a new task can be searched by halves. A task
	// that keeps its place while its set time changes may end the order.
	BOOL IsOrdered() const { return m_bOrdered; }
	void NoteReplaced(const CPtrArray& aryTaskRec, INT_PTR nIndex)
	{
		const CTaskRecord* p = (const CTaskRecord*)aryTaskRec.GetAt(nIndex);
		const CTaskRecord* pBefore = nIndex > 0 ? (const CTaskRecord*)aryTaskRec.GetAt(nIndex - 1) : NULL;
		const CTaskRecord* pAfter = nIndex + 1 < aryTaskRec.GetSize() ? (const CTaskRecord*)aryTaskRec.GetAt(nIndex + 1) : NULL;
		if (p == NULL || (pBefore != NULL && pBefore->nSetTime < p->nSetTime) ||
		    (pAfter != NULL && p->nSetTime < pAfter->nSetTime))
			m_bOrdered = FALSE;
	}

	// Brings the index in step with the list when their sizes differ.
	void Check(const CPtrArray& aryTaskRec)
	{
		if (m_nRecords == (INT_PTR)aryTaskRec.GetSize())
			return;
		Clear();
		m_mapCount.reserve((size_t)aryTaskRec.GetSize());
		const CTaskRecord* pBefore = NULL;
		for (INT_PTR i = 0; i < aryTaskRec.GetSize(); i++)
		{
			const CTaskRecord* pRecord = (const CTaskRecord*)aryTaskRec.GetAt(i);
			if (pRecord == NULL)
			{
				m_bOrdered = FALSE;
				continue;
			}
			ENTRY& entry = m_mapCount[std::string(Key(pRecord->strTaskID))];
			entry.pRecord = ++entry.nCount == 1 ? pRecord : NULL;
			if (pBefore != NULL && pBefore->nSetTime < pRecord->nSetTime)
				m_bOrdered = FALSE;
			pBefore = pRecord;
		}
		m_nRecords = aryTaskRec.GetSize();
	}

	BOOL Contains(const CString& strTaskID) const { return m_mapCount.find(Key(strTaskID)) != m_mapCount.end(); }

	// Whether a record carries the ID; when exactly one does and the index
	// knows it, *ppRecord is that record (a hint: the caller checks that the
	// record it finds there carries the ID), else NULL.
	BOOL Find(const CString& strTaskID, const CTaskRecord** ppRecord) const
	{
		auto it = m_mapCount.find(Key(strTaskID));
		*ppRecord = it != m_mapCount.end() ? it->second.pRecord : NULL;
		return it != m_mapCount.end();
	}

private:
	struct Hash
	{
		using is_transparent = void;
		size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
	};
	struct ENTRY
	{
		int nCount = 0;
		const CTaskRecord* pRecord = NULL;  // the one record with the ID, when known
	};
	std::unordered_map<std::string, ENTRY, Hash, std::equal_to<>> m_mapCount;
	INT_PTR m_nRecords = 0;  // list entries counted, null entries included
	BOOL m_bOrdered = TRUE;
};
