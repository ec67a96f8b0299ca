// boundary_data.cpp - writes the boundary benchmark's files with the module's
// own writers.
//
// The benchmark itself reaches the module only through dlopen; this helper
// links the module's objects instead, so that the day files and the task file
// it times are the bytes the module writes (the history view's SaveTaskFile
// and the current view's SaveTaskFile on windowless views), without running
// the host's pushes that would otherwise be needed to fill them.
//
//   boundary_data his  PROGRAM_DIR USER YYYYMMDD COUNT newest|oldest
//       one day file of COUNT records of that day, in the history's order
//       (newest first, as the module keeps it) or reversed (oldest first)
//   boundary_data task PROGRAM_DIR USER COUNT
//       TaskRecord.xml with COUNT open tasks
#include "stdafx.h"
#include "ViewHisTaskRecord.h"
#include "ViewTaskRecord.h"
#include "BoundaryRecords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
	::setenv("TZ", "Asia/Taipei", 1);
	::tzset();
	if (argc < 5)
	{
		fprintf(stderr, "usage: boundary_data his DIR USER YYYYMMDD COUNT newest|oldest | task DIR USER COUNT\n");
		return 2;
	}
	std::string strProgram = std::string(argv[2]) + "/host";
	::VtSetProgramPath(strProgram.c_str());
	CString strUserID = argv[3];

	if (strcmp(argv[1], "his") == 0 && argc >= 7)
	{
		int nDate = atoi(argv[4]);
		int nCount = atoi(argv[5]);
		bool bNewest = strcmp(argv[6], "newest") == 0;
		__time32_t nNoon = vtbench::LocalNoon(nDate);
		::VtSetCurrentTime(nNoon);

		CViewHisTaskRecord view;
		view.SetUserID(&strUserID);
		view.m_bSaveEnabled = TRUE;
		// The list holds the whole day: nothing stored is read back.
		view.m_strListToday = CTime(nNoon).Format("%Y%m%d");
		for (int i = 0; i < nCount; i++)
		{
			// Index 0 is the newest record.
			int n = bNewest ? i : nCount - 1 - i;
			view.m_aryTaskRec.Add(vtbench::NewHistoryRecord(nDate, nCount, n));
		}
		return view.SaveTaskFile() ? 0 : 1;
	}
	if (strcmp(argv[1], "task") == 0)
	{
		int nCount = atoi(argv[4]);
		::VtSetCurrentTime(vtbench::LocalNoon(20261222));
		CViewTaskRecord view(NULL, NULL, 1);
		view.SetUserID(&strUserID);
		view.m_bSaveEnabled = TRUE;
		for (int i = 0; i < nCount; i++)
			view.m_aryTaskRec.Add(vtbench::NewOpenTask("T", i, nCount));
		return view.SaveTaskFile() ? 0 : 1;
	}
	fprintf(stderr, "boundary_data: unknown command %s\n", argv[1]);
	return 2;
}
