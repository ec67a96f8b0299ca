// SimRun.h - one usage run: the host kit loads the module with dlopen, plays
// the operations against it and against the model, and after every operation
// compares what the module shows (both grids, as the kit reads them), what it
// sent to the host, and what it stored, with the model.
#pragma once

#include "SimModel.h"
#include "SimScript.h"

#include <set>
#include <string>

class CRecordingHost;
class ITradeView;
struct AFX_MODULE_STATE;

namespace sim {

class CRunner
{
public:
	explicit CRunner(bool bVerbose = false);
	~CRunner();

	// Loads the module into a fresh program folder; false with strError when it cannot.
	bool Start(std::string& strError);
	// Plays one operation and checks; false with strError on the first difference.
	bool Step(const Op& op, std::string& strError);
	// Releases what is left, unloads and removes the folder.
	void Finish();

	// Rows x statuses x filters of both views after the last step.
	std::string StateKey() const;
	size_t Operations() const { return m_nOps; }

private:
	struct Impl;
	Impl* m_p;
	size_t m_nOps = 0;
};

// Plays a whole script in this process; false with the step and the difference.
bool RunScript(const std::vector<Op>& aryOps, std::string& strError, size_t* pnFailedStep, bool bVerbose,
               std::set<std::string>* pStates = nullptr);

}  // namespace sim
