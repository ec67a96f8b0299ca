// TaskHandOver.cpp - the registered hand-over of finished tasks.
#include "stdafx.h"
#include "TaskHandOver.h"

static ITaskHandOver* s_pTaskHandOver = NULL;

void SetTaskHandOver(ITaskHandOver* pHandOver)
{
	s_pTaskHandOver = pHandOver;
}

ITaskHandOver* GetTaskHandOver()
{
	return s_pTaskHandOver;
}
