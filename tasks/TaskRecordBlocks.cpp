// TaskRecordBlocks.cpp - task records made side by side and freed together.
#include "stdafx.h"
#include "TaskRecordBlocks.h"

#include <new>

namespace
{

// Asks for the buffers of the record's texts ahead of their release (an
// empty text's is the one every empty string shares, at hand already).
inline void PrefetchTextBuffers(const CTaskRecord* p)
{
	const CString* const aTexts[] = {
		&p->strRuleID, &p->strTaskID, &p->strStatus, &p->strAccount, &p->strAccTradeID, &p->strTouchProdID,
		&p->strTYPE, &p->strTouchCond, &p->strTouchAct, &p->strOrderProdID, &p->strOrderCond,
		&p->strPursuePrice, &p->strSeperate, &p->m_strProd1, &p->m_strProd2, &p->strRawSettingData,
		&p->strRawRuleData,
	};
	for (const CString* pText : aTexts)
		__builtin_prefetch(pText->GetData(), 1);
}

}  // namespace

CTaskRecordBlocks::CTaskRecordBlocks(CTaskRecordBlocks&& other) noexcept
	: m_aryBlocks(std::move(other.m_aryBlocks)), m_nInLast(other.m_nInLast)
{
	other.m_aryBlocks.clear();
	other.m_nInLast = 0;
}

CTaskRecordBlocks& CTaskRecordBlocks::operator=(CTaskRecordBlocks&& other) noexcept
{
	if (this != &other)
	{
		FreeAll();
		m_aryBlocks.swap(other.m_aryBlocks);
		m_nInLast = other.m_nInLast;
		other.m_nInLast = 0;
	}
	return *this;
}

CTaskRecord* CTaskRecordBlocks::New(const CTaskRecord& src)
{
	if (m_aryBlocks.empty() || m_nInLast == kBlockRecords)
	{
		// Room in the list first: a block is never made without its entry.
		m_aryBlocks.reserve(m_aryBlocks.size() + 1);
		m_aryBlocks.push_back(static_cast<CTaskRecord*>(::operator new(sizeof(CTaskRecord) * kBlockRecords)));
		m_nInLast = 0;
	}
	CTaskRecord* p = new (m_aryBlocks.back() + m_nInLast) CTaskRecord(src);
	m_nInLast++;
	return p;
}

void CTaskRecordBlocks::FreeBlock(size_t nBlock) noexcept
{
	CTaskRecord* const pBlock = m_aryBlocks[nBlock];
	if (pBlock == NULL)
		return;
	const size_t nCount = nBlock + 1 < m_aryBlocks.size() ? kBlockRecords : m_nInLast;
	for (size_t i = 0; i < nCount; i++)
	{
		if (i + 8 < nCount)
			PrefetchTextBuffers(pBlock + i + 8);
		pBlock[i].~CTaskRecord();
	}
	::operator delete(pBlock);
	m_aryBlocks[nBlock] = NULL;
}

void CTaskRecordBlocks::FreeAll() noexcept
{
	for (size_t nBlock = 0; nBlock < m_aryBlocks.size(); nBlock++)
		FreeBlock(nBlock);
	m_aryBlocks.clear();
	m_nInLast = 0;
}
