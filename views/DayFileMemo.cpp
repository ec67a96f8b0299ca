// DayFileMemo.cpp - the history view's memo of its day files.
#include "stdafx.h"
#include "DayFileMemo.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

int CountLines(const CString& str)
{
	int n = 1;
	for (const char* p = str; *p != 0; p++)
		n += *p == '\n';
	return n;
}

}  // namespace

// Whether a read gives the value back as it is: printable ASCII, the three
// characters stored as references, and pairs that come back the same; no
// terminator inside.
static bool ReadsBackSame(const CString& strValue)
{
	const unsigned char* pStart = (const unsigned char*)(LPCTSTR)strValue;
	const unsigned char* p = pStart;
	for (; *p != 0; p++)
	{
		unsigned char c = *p;
		if ((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t')
			continue;
		if (c >= 0x81 && c <= 0xFE && p[1] != 0 && IsRoundTripPair950(c, p[1]))
		{
			p++;
			continue;
		}
		return false;
	}
	return p - pStart == strValue.GetLength();
}

BOOL CDayFileMemo::ReadBack(const CString& strValue, CString* pStrRead)
{
	const unsigned char* pStart = (const unsigned char*)(LPCTSTR)strValue;
	const unsigned char* p = pStart;
	BOOL bSame = TRUE;
	for (; *p != 0; p++)
	{
		unsigned char c = *p;
		if (c >= 0x20 && c < 0x7F)
			continue;
		if (c == '\n' || c == '\r' || c == '\t')
			continue;  // stored as character references
		if (c < 0x20)
		{
			bSame = FALSE;  // stored as "?"
			continue;
		}
		if (c >= 0x81 && c <= 0xFE && p[1] != 0 && IsRoundTripPair950(c, p[1]))
		{
			p++;
			continue;
		}
		return FALSE;  // DEL, a byte the decoder may refuse or a character it may change
	}
	if (bSame)
	{
		if (p - pStart == strValue.GetLength())
		{
			if (pStrRead != &strValue)
				*pStrRead = strValue;  // shares the text
		}
		else
			*pStrRead = CString((LPCTSTR)pStart, (int)(p - pStart));
		return TRUE;
	}
	CString strRead((LPCTSTR)pStart, (int)(p - pStart));
	for (int i = 0; i < strRead.GetLength(); i++)
	{
		unsigned char c = (unsigned char)strRead[i];
		if (c >= 0x81 && c <= 0xFE)
			i++;
		else if (c < 0x20 && c != '\n' && c != '\r' && c != '\t')
			strRead.SetAt(i, '?');
	}
	*pStrRead = strRead;
	return TRUE;
}

bool CDayFileMemo::SameFile(const VT_FILE_IDENTITY& a, const VT_FILE_IDENTITY& b)
{
	return a.nDevice == b.nDevice && a.nInode == b.nInode && a.nSize == b.nSize && a.nModified == b.nModified &&
	       a.nChanged == b.nChanged;
}

bool CDayFileMemo::IsRacy(const VT_FILE_IDENTITY& id)
{
	// A later change in the tick of the last one would show the same times.
	return id.nChanged >= id.nTick || id.nModified >= id.nTick;
}

// Eight lanes of eight bytes each, independent of one another so that their
// multiplications overlap (one lane's chain of multiplications would leave
// the hash at a few bytes per cycle), then folded into one with the length
// and the last bytes.
static const unsigned long long s_aLaneSeeds[8] = {
	0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull,
	0x85EBCA77C2B2AE63ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x94D049BB133111EBull,
};

CDayFileMemo::CBytesHash::CBytesHash() : m_nSize(0), m_nTail(0)
{
	memcpy(m_a, s_aLaneSeeds, sizeof(m_a));
}

// One block of 64 bytes into the eight lanes.
static inline void HashBlock(unsigned long long (&a)[8], const char* p)
{
	for (int k = 0; k < 8; k++)
	{
		unsigned long long w;
		memcpy(&w, p + 8 * k, 8);
		a[k] = (a[k] ^ w) * 0xFF51AFD7ED558CCDull;
		a[k] ^= a[k] >> 29;
	}
}

void CDayFileMemo::CBytesHash::Add(const char* p, size_t n)
{
	m_nSize += n;
	if (m_nTail > 0)
	{
		size_t nTake = std::min(sizeof(m_aTail) - m_nTail, n);
		memcpy(m_aTail + m_nTail, p, nTake);
		m_nTail += nTake;
		p += nTake;
		n -= nTake;
		if (m_nTail < sizeof(m_aTail))
			return;
		HashBlock(m_a, m_aTail);
		m_nTail = 0;
	}
	// The lanes stay in registers while the blocks go by (the bytes could
	// be the lanes' own memory, as far as the compiler knows).
	unsigned long long a[8];
	memcpy(a, m_a, sizeof(a));
	for (; n >= sizeof(m_aTail); p += sizeof(m_aTail), n -= sizeof(m_aTail))
		HashBlock(a, p);
	memcpy(m_a, a, sizeof(a));
	memcpy(m_aTail, p, n);
	m_nTail = n;
}

unsigned long long CDayFileMemo::CBytesHash::Get() const
{
	unsigned long long h = m_a[0] ^ m_nSize;
	for (int k = 1; k < 8; k++)
	{
		h = (h ^ m_a[k]) * 0xFF51AFD7ED558CCDull;
		h ^= h >> 29;
	}
	size_t i = 0;
	for (; i + 8 <= m_nTail; i += 8)
	{
		unsigned long long w;
		memcpy(&w, m_aTail + i, 8);
		h = (h ^ w) * 0xFF51AFD7ED558CCDull;
		h ^= h >> 29;
	}
	for (; i < m_nTail; i++)
		h = (h ^ (unsigned char)m_aTail[i]) * 0x100000001B3ull;
	return h ^ (h >> 32);
}

unsigned long long CDayFileMemo::Hash(const char* p, size_t n)
{
	CBytesHash hash;
	hash.Add(p, n);
	return hash.Get();
}

bool CDayFileMemo::FileHash(const CString& strPath, unsigned long long* pnHash)
{
	CFile file;
	if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
		return false;
	// The bytes are hashed as they come: the file is never held whole.
	CBytesHash hash;
	try
	{
		std::vector<char> aryBuffer(1 << 18);
		for (;;)
		{
			UINT n = file.Read(aryBuffer.data(), (UINT)aryBuffer.size());
			if (n == 0)
				break;
			hash.Add(aryBuffer.data(), n);
		}
	}
	catch (CException* e)
	{
		e->Delete();
		return false;
	}
	*pnHash = hash.Get();
	return true;
}

CDayFileMemo::~CDayFileMemo()
{
	Clear();
}

CDayFileMemo::ENTRIES::iterator CDayFileMemo::Erase(ENTRIES::iterator it, std::vector<CTaskRecord*>* pAryFreed)
{
	if (!it->second.bLent)
	{
		for (CTaskRecord* p : it->second.aryRecords)
		{
			try
			{
				if (pAryFreed != NULL)
				{
					pAryFreed->push_back(p);
					continue;
				}
			}
			catch (...)
			{
			}
			delete p;
		}
	}
	return m_mapFiles.erase(it);
}

CDayFileMemo::ENTRY* CDayFileMemo::FindUnchanged(const CString& strPath)
{
	auto it = m_mapFiles.find(std::string((LPCTSTR)strPath));
	if (it == m_mapFiles.end())
		return NULL;
	ENTRY& entry = it->second;
	VT_FILE_IDENTITY id;
	if (!::VtGetFileIdentity(strPath, &id) || !SameFile(id, entry.id) || id.nSize > TASKFILE_MAX_SIZE)
	{
		Erase(it);
		return NULL;
	}
	if (entry.bRacy)
	{
		// The bytes are compared once the file system's clock has moved on
		// from the tick of the write, so that no change can hide after it.
		unsigned long long nHash = 0;
		if (id.nTick <= std::max(entry.id.nChanged, entry.id.nModified) || !FileHash(strPath, &nHash) ||
		    nHash != entry.nHash)
		{
			Erase(it);
			return NULL;
		}
		VT_FILE_IDENTITY idAfter;
		if (!::VtGetFileIdentity(strPath, &idAfter) || !SameFile(idAfter, entry.id))
		{
			Erase(it);
			return NULL;
		}
		entry.bRacy = false;
	}
	return &entry;
}

BOOL CDayFileMemo::IsLentUnchanged(const CString& strPath, size_t* pnRecords)
{
	ENTRY* pEntry = FindUnchanged(strPath);
	if (pEntry == NULL || !pEntry->bLent)
		return FALSE;
	*pnRecords = pEntry->aryRecords.size();
	return TRUE;
}

size_t CDayFileMemo::CountLent() const
{
	size_t nLent = 0;
	for (const auto& kv : m_mapFiles)
	{
		if (kv.second.bLent)
			nLent += kv.second.aryRecords.size();
	}
	return nLent;
}

BOOL CDayFileMemo::Lookup(const CString& strPath, BOOL bLend, std::vector<CTaskRecord*>* pAryRecords, int* pnLines)
{
	pAryRecords->clear();
	ENTRY* pEntry = FindUnchanged(strPath);
	if (pEntry == NULL)
		return FALSE;
	ENTRY& entry = *pEntry;
	if (bLend && !entry.bLent)
	{
		*pAryRecords = entry.aryRecords;
		entry.bLent = true;
	}
	else
	{
		try
		{
			pAryRecords->reserve(entry.aryRecords.size());
			for (const CTaskRecord* p : entry.aryRecords)
				pAryRecords->push_back(new CTaskRecord(*p));
		}
		catch (...)
		{
			for (CTaskRecord* p : *pAryRecords)
				delete p;
			pAryRecords->clear();
			return FALSE;  // read the file instead
		}
	}
	if (pnLines != NULL)
		*pnLines = entry.nLines;
	return TRUE;
}

void CDayFileMemo::SettleBeforeRead(const CString& strPath, VT_FILE_IDENTITY* pId)
{
	// A file of 4 MB (some 7,000 records) takes longer to read than the
	// wait of a tick; a smaller one would cost about as much to wait for as
	// the read that waiting might save.
	const unsigned long long nLargeFile = 4 * 1024 * 1024;
	const int nMaxWaitMs = 25;
	for (int i = 0; i < nMaxWaitMs && pId->nSize >= nLargeFile && IsRacy(*pId); i++)
	{
		::Sleep(1);
		if (!::VtGetFileIdentity(strPath, pId))
			return;
	}
}

void CDayFileMemo::RememberRead(const CString& strPath, const VT_FILE_IDENTITY& idBefore,
                                const std::vector<CTaskRecord*>& aryRecords, int nLines)
{
	Forget(strPath);
	VT_FILE_IDENTITY idAfter;
	if (!::VtGetFileIdentity(strPath, &idAfter) || !SameFile(idBefore, idAfter) || IsRacy(idBefore))
		return;  // changed while it was read, or too recently to tell
	ENTRY entry;
	entry.id = idAfter;
	entry.bRacy = false;
	entry.nHash = 0;
	entry.aryRecords = aryRecords;
	entry.bLent = true;
	entry.nLines = nLines;
	m_mapFiles.emplace(std::string((LPCTSTR)strPath), std::move(entry));
}

BOOL CDayFileMemo::ReadBackRecords(const CPtrArray& aryWritten, std::vector<CTaskRecord*>* pAryRecords, int* pnLines)
{
	pAryRecords->clear();
	*pnLines = 0;
	BOOL bRead = TRUE;
	try
	{
		pAryRecords->reserve((size_t)aryWritten.GetSize());
		for (INT_PTR i = 0; i < aryWritten.GetSize() && bRead; i++)
		{
			const CTaskRecord* p = (const CTaskRecord*)aryWritten.GetAt(i);
			if (p == NULL)
			{
				bRead = FALSE;
				break;
			}
			// The written record, with each text as it reads back (most are the
			// same and share their text) and no filter products (never stored).
			CTaskRecord* r = new CTaskRecord(*p);
			pAryRecords->push_back(r);
			r->m_strProd1.Empty();
			r->m_strProd2.Empty();
			CString* const aTexts[] = { &r->strRuleID, &r->strTaskID, &r->strStatus, &r->strAccount, &r->strAccTradeID,
			                            &r->strTouchProdID, &r->strTYPE, &r->strTouchCond, &r->strTouchAct, &r->strOrderProdID,
			                            &r->strOrderCond, &r->strPursuePrice, &r->strSeperate, &r->strRawSettingData,
			                            &r->strRawRuleData };
			for (size_t k = 0; k < sizeof(aTexts) / sizeof(aTexts[0]) && bRead; k++)
				bRead = ReadBack(*aTexts[k], aTexts[k]);
			*pnLines = std::max(*pnLines, std::max(CountLines(r->strAccount),
			                                       std::max(CountLines(r->strTouchCond), CountLines(r->strOrderCond))));
		}
	}
	catch (...)
	{
		bRead = FALSE;
	}
	if (!bRead)
	{
		for (CTaskRecord* p : *pAryRecords)
			delete p;
		pAryRecords->clear();
	}
	return bRead;
}

CDayFileMemo::CReadsBackCheck::CReadsBackCheck(size_t nRecords) : m_apszSame(), m_nLines(0), m_bSame(TRUE)
{
	try
	{
		m_aryRecords.reserve(nRecords);
	}
	catch (...)
	{
		m_bSame = FALSE;
	}
}

BOOL CDayFileMemo::CReadsBackCheck::Add(CTaskRecord* p, BOOL bTextsReadBack)
{
	if (!m_bSame)
		return FALSE;
	if (p == NULL || !p->m_strProd1.IsEmpty() || !p->m_strProd2.IsEmpty())
		return Fail();
	const CString* const aTexts[] = { &p->strRuleID, &p->strTaskID, &p->strStatus, &p->strAccount,
	                                  &p->strAccTradeID, &p->strTouchProdID, &p->strTYPE, &p->strTouchCond,
	                                  &p->strTouchAct, &p->strOrderProdID, &p->strOrderCond,
	                                  &p->strPursuePrice, &p->strSeperate, &p->strRawSettingData,
	                                  &p->strRawRuleData };
	static_assert(sizeof(aTexts) / sizeof(aTexts[0]) == sizeof(m_apszSame) / sizeof(m_apszSame[0]), "one per text");
	for (size_t k = 0; k < sizeof(aTexts) / sizeof(aTexts[0]) && !bTextsReadBack; k++)
	{
		// Texts shared by many records are looked at once.
		LPCTSTR pszText = *aTexts[k];
		if (pszText == m_apszSame[k])
			continue;
		if (!ReadsBackSame(*aTexts[k]))
			return Fail();
		m_apszSame[k] = pszText;
	}
	m_nLines = std::max(m_nLines, std::max(CountLines(p->strAccount),
	                                       std::max(CountLines(p->strTouchCond), CountLines(p->strOrderCond))));
	try
	{
		m_aryRecords.push_back(p);
	}
	catch (...)
	{
		return Fail();
	}
	return TRUE;
}

BOOL CDayFileMemo::CReadsBackCheck::Fail()
{
	m_bSame = FALSE;
	m_aryRecords.clear();
	return FALSE;
}

BOOL CDayFileMemo::CReadsBackCheck::TakeRecords(std::vector<CTaskRecord*>* pAryRecords, int* pnLines)
{
	pAryRecords->clear();
	*pnLines = 0;
	if (!m_bSame)
		return FALSE;
	pAryRecords->swap(m_aryRecords);
	*pnLines = m_nLines;
	return TRUE;
}

void CDayFileMemo::RememberWrite(const CString& strPath, ULONGLONG nBytes, unsigned long long nBytesHash,
                                 std::vector<CTaskRecord*>&& aryRecords, int nLines, BOOL bLent)
{
	Forget(strPath);
	ENTRY entry;
	entry.aryRecords = std::move(aryRecords);
	entry.bLent = bLent != FALSE;
	if (!::VtGetFileIdentity(strPath, &entry.id) || entry.id.nSize != nBytes || entry.id.nSize > TASKFILE_MAX_SIZE)
	{
		if (!entry.bLent)
			for (CTaskRecord* p : entry.aryRecords)
				delete p;
		return;  // a read would refuse a file that large
	}
	entry.bRacy = IsRacy(entry.id);
	entry.nHash = entry.bRacy ? nBytesHash : 0;
	entry.nLines = nLines;
	m_mapFiles.emplace(std::string((LPCTSTR)strPath), std::move(entry));
}

BOOL CDayFileMemo::Holds(const CString& strPath) const
{
	return m_mapFiles.count(std::string((LPCTSTR)strPath)) != 0;
}

void CDayFileMemo::Forget(const CString& strPath)
{
	auto it = m_mapFiles.find(std::string((LPCTSTR)strPath));
	if (it != m_mapFiles.end())
		Erase(it);
}

void CDayFileMemo::KeepOnly(const std::vector<CString>& aryPaths)
{
	std::set<std::string> setKeep;
	for (const CString& str : aryPaths)
		setKeep.insert(std::string((LPCTSTR)str));
	for (auto it = m_mapFiles.begin(); it != m_mapFiles.end();)
	{
		if (setKeep.count(it->first) == 0)
			it = Erase(it);
		else
			++it;
	}
}

void CDayFileMemo::Clear()
{
	for (auto it = m_mapFiles.begin(); it != m_mapFiles.end();)
		it = Erase(it);
}

void CDayFileMemo::TakeBack(CPtrArray& aryList)
{
	// The lent records, sorted by address, each with its entry. Every one of
	// them is in the list (ForgetLent keeps that so); should an entry's
	// records not all be found, the entry is dropped and those found are
	// freed here.
	struct LENT
	{
		CTaskRecord* p;
		ENTRY* pEntry;
		bool bFound;
		bool operator<(const LENT& o) const { return p < o.p; }
	};
	std::vector<LENT> aryLent;
	for (auto& kv : m_mapFiles)
	{
		if (kv.second.bLent)
			for (CTaskRecord* p : kv.second.aryRecords)
				aryLent.push_back({ p, &kv.second, false });
	}
	if (aryLent.empty())
		return;
	std::sort(aryLent.begin(), aryLent.end());
	for (INT_PTR i = 0; i < aryList.GetSize(); i++)
	{
		CTaskRecord* p = (CTaskRecord*)aryList.GetAt(i);
		if (p == NULL)
			continue;
		auto it = std::lower_bound(aryLent.begin(), aryLent.end(), LENT{ p, NULL, false });
		if (it == aryLent.end() || it->p != p || it->bFound)
			continue;
		it->bFound = true;
		aryList.SetAt(i, NULL);
	}
	std::set<ENTRY*> setBroken;
	for (const LENT& lent : aryLent)
		if (!lent.bFound)
			setBroken.insert(lent.pEntry);
	for (const LENT& lent : aryLent)
		if (lent.bFound && setBroken.count(lent.pEntry) != 0)
			delete lent.p;
	for (auto it = m_mapFiles.begin(); it != m_mapFiles.end();)
	{
		if (setBroken.count(&it->second) != 0)
		{
			it = m_mapFiles.erase(it);
			continue;
		}
		it->second.bLent = false;
		++it;
	}
}

void CDayFileMemo::ForgetChanged(std::vector<CTaskRecord*>* pAryFreed)
{
	// Only what the file's identity shows: the bytes of an entry that must
	// be compared are compared when its file is next looked up.
	for (auto it = m_mapFiles.begin(); it != m_mapFiles.end();)
	{
		VT_FILE_IDENTITY id;
		if (!::VtGetFileIdentity(it->first.c_str(), &id) || !SameFile(id, it->second.id))
			it = Erase(it, pAryFreed);
		else
			++it;
	}
}

void CDayFileMemo::TakeBackAll()
{
	for (auto& kv : m_mapFiles)
		kv.second.bLent = false;
}

void CDayFileMemo::ForgetLent()
{
	for (auto it = m_mapFiles.begin(); it != m_mapFiles.end();)
	{
		if (it->second.bLent)
			it = m_mapFiles.erase(it);
		else
			++it;
	}
}
