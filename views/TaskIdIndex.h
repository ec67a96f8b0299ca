// TaskIdIndex.h - how many records of a view's task list carry each task ID.
//
// FindTaskRec asks it first: a push of a new task (the common case) learns
// that no record has its ID without looking at the list. The view keeps it
// in step with the list: every record put into the list is Added, every
// record taken out is Removed, clearing the list Clears it. As a guard, an
// index whose record count differs from the list's size is rebuilt from the
// list before it is asked (a bulk change such as a day file's read). It also
// knows whether the current view's list is still ordered by set time.
//
// CTaskRowIndex finds the first grid row of a task ID for FindRowIndex. A
// walk over the rows is cheap when the row is near the top (a new task's
// neighbour); the map by ID is built only once walks over unchanged rows
// have read the rows twice over (a series of updates of held tasks), and
// it is trusted only while the grid's records are unchanged.
#pragma once

#include "TaskRecord.h"

#include <afxcoll.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Looks task IDs up by their bytes without making a string of them.
struct CTaskIdHash
{
	using is_transparent = void;
	size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

class CTaskIdIndex
{
public:
	// The task ID as the list's comparison sees it: the bytes up to the first
	// terminator.
	static std::string_view Key(const CString& strTaskID) { return std::string_view((LPCTSTR)strTaskID); }

	void Added(const CString& strTaskID, const CTaskRecord* pRecord = NULL)
	{
		ENTRY& entry = m_mapCount[std::string(Key(strTaskID))];
		entry.Set(++entry.nCount == 1 ? pRecord : NULL);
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
				it->second.Set(NULL);  // which one is left is not known
		}
		--m_nRecords;
	}

	// The one record with the ID is now this one (it replaced the other).
	void Replaced(const CString& strTaskID, const CTaskRecord* pRecord)
	{
		auto it = m_mapCount.find(Key(strTaskID));
		if (it != m_mapCount.end())
			it->second.Set(it->second.nCount == 1 ? pRecord : NULL);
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
			entry.Set(++entry.nCount == 1 ? pRecord : NULL);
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

	// Where the one record with the ID stands in the list, -1 when the index
	// does not know the one record. While the list is ordered it is searched
	// by halves for the record's set time and then among the tasks of that
	// time; otherwise the list is walked. The record is only compared by its
	// address, never read, so a hint the list no longer holds finds nothing;
	// the caller checks the ID of the record it finds.
	INT_PTR Locate(const CPtrArray& aryTaskRec, const CString& strTaskID) const
	{
		auto it = m_mapCount.find(Key(strTaskID));
		if (it == m_mapCount.end() || it->second.pRecord == NULL)
			return -1;
		const void* pHint = it->second.pRecord;
		__time32_t nSetTime = it->second.nSetTime;
		void* const* pData = aryTaskRec.GetData();
		INT_PTR nCount = aryTaskRec.GetSize();
		if (m_bOrdered)
		{
			// The first task that is not newer, then the tasks of that time.
			INT_PTR nLow = 0;
			INT_PTR nHigh = nCount;
			BOOL bSearched = TRUE;
			while (nLow < nHigh && bSearched)
			{
				INT_PTR nMid = nLow + (nHigh - nLow) / 2;
				const CTaskRecord* pMid = (const CTaskRecord*)pData[nMid];
				if (pMid == NULL)
					bSearched = FALSE;  // not ordered after all: the list is walked
				else if (pMid->nSetTime <= nSetTime)
					nHigh = nMid;
				else
					nLow = nMid + 1;
			}
			for (INT_PTR i = nLow; bSearched && i < nCount; i++)
			{
				const CTaskRecord* p = (const CTaskRecord*)pData[i];
				if (p == pHint)
					return i;
				if (p == NULL || p->nSetTime != nSetTime)
					break;
			}
		}
		for (INT_PTR i = 0; i < nCount; i++)
			if (pData[i] == pHint)
				return i;
		return -1;
	}

private:
	struct ENTRY
	{
		int nCount = 0;
		const CTaskRecord* pRecord = NULL;  // the one record with the ID, when known
		__time32_t nSetTime = 0;            // its set time when it was noted: where to look for it
		void Set(const CTaskRecord* p)
		{
			pRecord = p;
			nSetTime = p != NULL ? p->nSetTime : 0;
		}
	};
	std::unordered_map<std::string, ENTRY, CTaskIdHash, std::equal_to<>> m_mapCount;
	INT_PTR m_nRecords = 0;  // list entries counted, null entries included
	BOOL m_bOrdered = TRUE;
};

class CTaskRowIndex
{
public:
	// The first row whose ID is the key, nCount when none is; -1 when the map
	// was not built for the records as they are (nChanges, nCount).
	int Find(UINT nChanges, int nCount, std::string_view strKey) const
	{
		if (!m_bBuilt || nChanges != m_nChanges || nCount != m_nCount)
			return -1;
		auto it = m_mapFirstRow.find(strKey);
		return it != m_mapFirstRow.end() ? it->second : nCount;
	}

	// Counts a walk that read nRead rows of the records as they are; TRUE
	// when the walks over these records have read them twice over.
	BOOL Walked(UINT nChanges, int nCount, int nRead)
	{
		if (nChanges != m_nWalkChanges || nCount != m_nWalkCount)
		{
			m_nWalkChanges = nChanges;
			m_nWalkCount = nCount;
			m_nRead = 0;
		}
		m_nRead += nRead;
		return m_nRead >= 2 * (int64_t)nCount;
	}

	// Maps every ID to its first row; fnKeyAt(i, &key) gives row i's ID,
	// FALSE for a row without one.
	template <class FN>
	void Build(UINT nChanges, int nCount, FN fnKeyAt)
	{
		m_mapFirstRow.clear();
		m_mapFirstRow.reserve((size_t)nCount);
		for (int i = 0; i < nCount; i++)
		{
			std::string_view strKey;
			if (fnKeyAt(i, &strKey))
				m_mapFirstRow.emplace(std::string(strKey), i);  // an ID met again keeps its first row
		}
		m_nChanges = nChanges;
		m_nCount = nCount;
		m_bBuilt = TRUE;
	}

	void Clear()
	{
		m_mapFirstRow.clear();
		m_bBuilt = FALSE;
		m_nRead = 0;
	}

private:
	std::unordered_map<std::string, int, CTaskIdHash, std::equal_to<>> m_mapFirstRow;
	BOOL m_bBuilt = FALSE;
	UINT m_nChanges = 0;      // the records' change count the map was built at
	int m_nCount = 0;         // and their number
	UINT m_nWalkChanges = 0;  // the records the walks counted in m_nRead read
	int m_nWalkCount = -1;
	int64_t m_nRead = 0;
};
