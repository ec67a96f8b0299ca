// BoundaryRecords.h - the task records of the boundary benchmark, shared by
// the benchmark (which pushes them through the module's sinks) and by the
// helper that writes its files with the module's writers.
//
// The texts are those of a trader's day: Chinese status, account and
// condition texts (code page 950 bytes, as the sources are compiled), escaped
// characters in the raw data, about 580 bytes per history line on disk.
#pragma once

#include "TaskRecord.h"

#include <cstdio>
#include <ctime>

namespace vtbench {

// 12:00 local time of a day given as YYYYMMDD.
inline __time32_t LocalNoon(int nDate)
{
	struct tm tmDay = {};
	tmDay.tm_year = nDate / 10000 - 1900;
	tmDay.tm_mon = nDate / 100 % 100 - 1;
	tmDay.tm_mday = nDate % 100;
	tmDay.tm_hour = 12;
	tmDay.tm_isdst = -1;
	return (__time32_t)mktime(&tmDay);
}

// The fields every record of the benchmark carries.
inline void FillTaskTexts(CTaskRecord* p, int n)
{
	char sz[128];
	snprintf(sz, sizeof sz, "R%06d", n % 1000000);
	p->strRuleID = sz;
	p->strStatus = (n % 2) ? "已完成" : "已刪除";
	p->strAccount = "台北 9800123 王小明";
	snprintf(sz, sizeof sz, "98%05d", n % 7);
	p->strAccTradeID = sz;
	p->nAccType = 0;
	snprintf(sz, sizeof sz, "%04d", 2330 + n % 50);
	p->strTouchProdID = sz;
	p->strOrderProdID = sz;
	p->strTYPE = "觸價";
	p->strTouchCond = "成交價 >= 600.5 且 量 > 1000";
	p->strTouchAct = "買進 1 張";
	p->strOrderCond = "市價 ROD";
	snprintf(sz, sizeof sz, "%d", n % 5);
	p->strPursuePrice = sz;
	snprintf(sz, sizeof sz, "%d/%d", 1 + n % 3, 1 + n % 4);
	p->strSeperate = sz;
	p->nSendCount = n % 9;
	p->strRawSettingData = "s=1;p=2;q='A'";
	p->strRawRuleData = "r=1&k=2;t=許功蓋";
}

// Record n of a day of nCount history records; record 0 is the newest (latest
// record time, then latest set time). Every fourth record shares its record
// time with its neighbours, as records that arrive in one batch do.
inline CTaskRecord* NewHistoryRecord(int nDate, int nCount, int n)
{
	CTaskRecord* p = new CTaskRecord;
	char sz[32];
	snprintf(sz, sizeof sz, "H%08d", n);
	p->strTaskID = sz;
	FillTaskTexts(p, n);
	p->nStatus = (n % 2) ? 8 : 16;
	int nOld = nCount - 1 - n;  // 0 for the oldest
	__time32_t nDayStart = LocalNoon(nDate) - 12 * 3600;
	p->nHisSaveTime = nDayStart + 3600 + (__time32_t)((long long)(nOld / 4) * 80000 / (nCount / 4 + 1));
	p->nSetTime = nDayStart + 600 + (__time32_t)((long long)nOld * 3500 / (nCount + 1));
	return p;
}

// Open task n of a book of nCount tasks (status 1, running); task 0 is the
// newest by set time.
inline CTaskRecord* NewOpenTask(const char* pszPrefix, int n, int nCount, int nStatus = 1)
{
	CTaskRecord* p = new CTaskRecord;
	char sz[32];
	snprintf(sz, sizeof sz, "%s%08d", pszPrefix, n);
	p->strTaskID = sz;
	FillTaskTexts(p, n);
	p->nStatus = nStatus;
	p->strStatus = "執行中";
	p->nSetTime = LocalNoon(20261222) - 3 * 3600 + (nCount - n);
	p->nHisSaveTime = p->nSetTime;
	return p;
}

}  // namespace vtbench
