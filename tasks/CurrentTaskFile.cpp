// CurrentTaskFile.cpp - the current task file's record line and its reader.
#include "stdafx.h"
#include "CurrentTaskFile.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TraceSink.h"

const char CURRENT_TASK_FILE_NAME[] = "TaskRecord.xml";

void AppendCurrentTaskLine(CTaskFileText& text, const CTaskRecord* pRecord, const CString& strRuleData)
{
	text.Append("<TaskRecord strRuleID='");
	text.AppendAttr(pRecord->strRuleID);
	text.Append("' strRawSettingData='");
	text.AppendAttr(pRecord->strRawSettingData);
	text.Append("' strRawRuleData='");
	text.AppendAttr(strRuleData);
	text.Append("' />\n");
}

BOOL ReadCurrentTaskFile(const CString& strPath, CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
		return FALSE;

	static const TASKFILE_TRACE_LINES s_lines =
	{
		"CViewTaskRecord::LoadData Load XML file Fail. Path=[%s]",
		"CViewTaskRecord::LoadData Load XML file Fail. Path=[%s]",
		"CViewTaskRecord::LoadData xmlDoc.GetRootNode Fail.",
		"CViewTaskRecord::LoadData selectNodes Fail. Nodes=[%s]",
		"CViewTaskRecord::LoadData selectNodes Count Fail. Nodes=[%s]",
		"CViewTaskRecord::LoadData File Too Large. Path=[%s]",
	};
	CTaskFileNodes nodes;
	if (!nodes.Open(strPath, s_lines))
		return FALSE;

	// Up to here a failure leaves the array as it was.
	for (int i = 0; i < pAryTaskRec->GetSize(); i++)
		delete (CTaskRecord*)pAryTaskRec->GetAt(i);
	pAryTaskRec->RemoveAll();

	for (long i = 0; i < nodes.GetCount(); i++)
	{
		CTaskRecord record;
		IXMLDOMNode* pNode = nodes.GetItem(i);
		if (pNode == NULL)
			continue;

		try
		{
			GetAttrStringDef(pNode, "strRuleID", &record.strRuleID, "");
			GetAttrStringDef(pNode, "strRawSettingData", &record.strRawSettingData, "");
			GetAttrStringDef(pNode, "strRawRuleData", &record.strRawRuleData, "");
		}
		catch (...)
		{
			// A value that cannot be read as text leaves this element's fields
			// as far as they were read.
		}
		pNode->Release();

		CTaskRecord* pCopy = NULL;
		try
		{
			pCopy = new CTaskRecord(record);
			pAryTaskRec->Add(pCopy);
		}
		catch (...)
		{
			delete pCopy;
			TraceLine("CViewTaskRecord::LoadData new CTaskRecord Exception", 0);
		}
	}
	return TRUE;
}
