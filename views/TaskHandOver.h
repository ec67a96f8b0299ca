// TaskHandOver.h - the hand-over of finished tasks from the current-task view
// to the history view.
//
// The two view objects belong to the application object, which implements
// this interface and registers itself when it is constructed; a view that
// must hand over its finished tasks (the current-task view, when the host's
// accounts are reloaded) calls GetTaskHandOver. The registered object stays
// for the life of the loaded module; while none is registered there is no
// hand-over.
#pragma once

#include <afxstr.h>

class ITaskHandOver
{
public:
	// Moves the finished tasks of the current-task view into the history view.
	virtual BOOL SyncHisTaskRecs() = 0;

protected:
	~ITaskHandOver() {}
};

void SetTaskHandOver(ITaskHandOver* pHandOver);
// The registered hand-over, or null.
ITaskHandOver* GetTaskHandOver();
