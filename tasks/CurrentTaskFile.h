// CurrentTaskFile.h - the current task file "TaskRecord.xml".
//
// The tasks the host holds are kept in the user folder in one file: the
// document of a task file (CTaskFileText::AppendDocumentHead) with one line
// for each task that is not finished, holding its rule ID, its raw setting
// data and its raw rule data as the host converts it for storing.
#pragma once

#include "TaskRecord.h"

#include <afxcoll.h>
#include <afxstr.h>

class CTaskFileText;

// "TaskRecord.xml"
extern const char CURRENT_TASK_FILE_NAME[];

// Puts one record line into the text:
// "<TaskRecord strRuleID='%s' strRawSettingData='%s' strRawRuleData='%s' />\n"
// with the record's rule ID and setting data and the given rule data, each as
// GetXmlAttrText gives it.
void AppendCurrentTaskLine(CTaskFileText& text, const CTaskRecord* pRecord, const CString& strRuleData);
// Asks the processor for the texts the task's line will read (the record
// itself at hand: PrefetchTaskRecord), ahead of writing it.
void PrefetchCurrentTaskLine(const CTaskRecord* p);

// Reads a current task file into the array, which owns what it receives. A
// file that cannot be read leaves the array as it was (with the reader's
// trace line) and gives FALSE; otherwise the array's records are replaced by
// the file's.
BOOL ReadCurrentTaskFile(const CString& strPath, CPtrArray* pAryTaskRec);
