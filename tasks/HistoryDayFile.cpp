// HistoryDayFile.cpp - the day file's name, its record line and its reader.
#include "stdafx.h"
#include "HistoryDayFile.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TraceSink.h"

#include <algorithm>
#include <cstring>

CString GetDayFileName(const CString& strDay)
{
	CString strFileName;
	strFileName.Format("HisTaskRecord_%s.xml", (LPCTSTR)strDay);
	return strFileName;
}

int CountTextLines(CString strText)
{
	return strText.Remove('\n') + 1;
}

// Puts one record line of a day file into the text:
// "<TaskRecord strRuleID='%s' strTaskID='%s' nStatus='%d' strStatus='%s' strAccount='%s' strAccTradeID='%s'
//  nAccType='%d' nSetTime='%d' strTouchProdID='%s' strTYPE='%s' strTouchCond='%s' strTouchAct='%s'
//  strOrderProdID='%s' strOrderCond='%s' strPursuePrice='%s' strSeperate='%s' nSendCount='%d'
//  strRawSettingData='%s' strRawRuleData='%s' SetTimeFormat='%s' nHisSaveTime='%d' HisSaveFormat='%s' />\n"
// with every text value as GetXmlAttrText gives it and both times as local
// "%Y%m%d-%H%M%S".
void AppendDayFileLine(CTaskFileText& text, const CTaskRecord* p)
{
	text.Append("<TaskRecord strRuleID='");
	text.AppendAttr(p->strRuleID);
	text.Append("' strTaskID='");
	text.AppendAttr(p->strTaskID);
	text.Append("' nStatus='");
	text.AppendInt(p->nStatus);
	text.Append("' strStatus='");
	text.AppendAttr(p->strStatus);
	text.Append("' strAccount='");
	text.AppendAttr(p->strAccount);
	text.Append("' strAccTradeID='");
	text.AppendAttr(p->strAccTradeID);
	text.Append("' nAccType='");
	text.AppendInt(p->nAccType);
	text.Append("' nSetTime='");
	text.AppendInt((int)p->nSetTime);
	text.Append("' strTouchProdID='");
	text.AppendAttr(p->strTouchProdID);
	text.Append("' strTYPE='");
	text.AppendAttr(p->strTYPE);
	text.Append("' strTouchCond='");
	text.AppendAttr(p->strTouchCond);
	text.Append("' strTouchAct='");
	text.AppendAttr(p->strTouchAct);
	text.Append("' strOrderProdID='");
	text.AppendAttr(p->strOrderProdID);
	text.Append("' strOrderCond='");
	text.AppendAttr(p->strOrderCond);
	text.Append("' strPursuePrice='");
	text.AppendAttr(p->strPursuePrice);
	text.Append("' strSeperate='");
	text.AppendAttr(p->strSeperate);
	text.Append("' nSendCount='");
	text.AppendInt(p->nSendCount);
	text.Append("' strRawSettingData='");
	text.AppendAttr(p->strRawSettingData);
	text.Append("' strRawRuleData='");
	text.AppendAttr(p->strRawRuleData);
	text.Append("' SetTimeFormat='");
	text.AppendLocalTime(p->nSetTime, TRUE);
	text.Append("' nHisSaveTime='");
	text.AppendInt((int)p->nHisSaveTime);
	text.Append("' HisSaveFormat='");
	text.AppendLocalTime(p->nHisSaveTime, TRUE);
	text.Append("' />\n");
}

// The texts of the records of one file: most fields repeat from record to
// record (status, account, type, conditions, products), and a text equal to
// one seen recently in the same field shares that one's buffer, so that the
// records hold each such text once.
class CSharedTexts
{
public:
	void Share(CTaskRecord& record)
	{
		CString* const aFields[] = { &record.strRuleID, &record.strStatus, &record.strAccount, &record.strAccTradeID,
		                             &record.strTouchProdID, &record.strTYPE, &record.strTouchCond, &record.strTouchAct,
		                             &record.strOrderProdID, &record.strOrderCond, &record.strPursuePrice,
		                             &record.strSeperate, &record.strRawSettingData, &record.strRawRuleData };
		for (size_t f = 0; f < kFields; f++)
		{
			CString& str = *aFields[f];
			int nLen = str.GetLength();
			if (nLen == 0)
				continue;
			const unsigned char* p = (const unsigned char*)(LPCTSTR)str;
			CString& strSeen = m_aSeen[f][(nLen * 31u + p[0] * 7u + p[nLen - 1]) % kSlots];
			if (strSeen.GetLength() == nLen && memcmp((LPCTSTR)strSeen, p, (size_t)nLen) == 0)
				str = strSeen;
			else
				strSeen = str;
		}
	}

private:
	static const size_t kFields = 14;
	static const size_t kSlots = 64;
	CString m_aSeen[kFields][kSlots];
};

BOOL ReadDayFile(const CString& strPath, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines,
                 std::vector<CTaskRecord>* pAryMemo, BOOL* pbMemo)
{
	static const TASKFILE_TRACE_LINES s_lines =
	{
		"CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[%s]",
		"CViewHisTaskRecord::LoadFileData xmlDoc.GetRootNode Fail.",
		"CViewHisTaskRecord::LoadFileData selectSingleNode Fail. RootNode=[%s]",
		"CViewHisTaskRecord::LoadFileData selectNodes Fail. Nodes=[%s]",
		"CViewHisTaskRecord::LoadFileData get selectNodes count Fail. Nodes=[%s]",
		"CViewHisTaskRecord::LoadFileData File Too Large. Path=[%s]",
	};
	CTaskFileNodes nodes;
	if (!nodes.Open(strPath, s_lines))
		return FALSE;
	std::vector<CTaskRecord*>& aryRead = *pAryRead;
	std::vector<CTaskRecord>& aryMemo = *pAryMemo;
	BOOL bMemo = *pbMemo;
	int nFileLines = 0;
	aryRead.reserve((size_t)nodes.GetCount());
	if (bMemo)
		aryMemo.reserve((size_t)nodes.GetCount());
	CSharedTexts texts;
	for (long i = 0; i < nodes.GetCount(); i++)
	{
		IXMLDOMNode* pNode = nodes.GetItem(i);
		if (pNode == NULL)
			continue;

		CTaskRecord* pRecord = NULL;
		try
		{
			CTaskRecord record;
			GetAttrStringDef(pNode, "strRuleID", &record.strRuleID, "");
			GetAttrStringDef(pNode, "strTaskID", &record.strTaskID, "");
			GetAttrIntDef(pNode, "nStatus", &record.nStatus, 0);
			GetAttrStringDef(pNode, "strStatus", &record.strStatus, "");
			GetAttrStringDef(pNode, "strAccount", &record.strAccount, "");
			GetAttrStringDef(pNode, "strAccTradeID", &record.strAccTradeID, "");
			GetAttrIntDef(pNode, "nAccType", &record.nAccType, 99);
			// A time that the file does not hold is the time of the read: such
			// a file is read again every time.
			int nValue = 0;
			int nNow = (int)CTime::GetCurrentTime().GetTime();
			if (!GetAttrInt(pNode, "nSetTime", &nValue))
			{
				nValue = nNow;
				bMemo = FALSE;
			}
			record.nSetTime = nValue;
			GetAttrStringDef(pNode, "strTouchProdID", &record.strTouchProdID, "");
			GetAttrStringDef(pNode, "strTYPE", &record.strTYPE, "");
			GetAttrStringDef(pNode, "strTouchCond", &record.strTouchCond, "");
			GetAttrStringDef(pNode, "strTouchAct", &record.strTouchAct, "");
			GetAttrStringDef(pNode, "strOrderProdID", &record.strOrderProdID, "");
			GetAttrStringDef(pNode, "strOrderCond", &record.strOrderCond, "");
			GetAttrStringDef(pNode, "strPursuePrice", &record.strPursuePrice, "");
			GetAttrStringDef(pNode, "strSeperate", &record.strSeperate, "");
			GetAttrIntDef(pNode, "nSendCount", &record.nSendCount, 0);
			GetAttrStringDef(pNode, "strRawSettingData", &record.strRawSettingData, "");
			GetAttrStringDef(pNode, "strRawRuleData", &record.strRawRuleData, "");
			nNow = (int)CTime::GetCurrentTime().GetTime();
			if (!GetAttrInt(pNode, "nHisSaveTime", &nValue))
			{
				nValue = nNow;
				bMemo = FALSE;
			}
			record.nHisSaveTime = nValue;

			int nLines = std::max(CountTextLines(record.strAccount), std::max(CountTextLines(record.strTouchCond), CountTextLines(record.strOrderCond)));
			if (nLines > nFileLines)
				nFileLines = nLines;

			texts.Share(record);
			pRecord = new CTaskRecord(record);
			if (bMemo)
				aryMemo.push_back(record);
		}
		catch (_com_error&)
		{
			// An integer attribute that is not a number: the element is
			// skipped and the rest of the file is read.
			pNode->Release();
			continue;
		}
		catch (...)
		{
			delete pRecord;
			pNode->Release();
			TraceLine("CViewHisTaskRecord::LoadFileData new CTaskRecord Exception.", 0);
			bMemo = FALSE;
			continue;
		}
		pNode->Release();
		aryRead.push_back(pRecord);
	}
	*pbMemo = bMemo;
	*pnFileLines = nFileLines;
	return TRUE;
}
