// SimScript.h - the operations of a usage run, as a host and a trader make
// them, and the one decoder that turns bytes into operations.
//
// Both front ends use the decoder: the seeded soak draws its bytes from a
// seeded generator, the fuzzer hands its own. An operation names what it acts
// on abstractly (a row index, a task of the pool, an account variant); the
// runner resolves it against the state at the moment it runs, so every byte
// string is a valid run and every shrunk run still replays.
//
// A script is one operation per line, "name key=value ...", with the records
// of a push after a bar: "push view=cur type=1 | T3 st=0 acc=A1 kind=0 t=2".
// Lines starting with '#' are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum OpKind : uint8_t {
	OP_GET,          // a = view (0 current, 1 history), b = 1: the host gives no services
	OP_RELEASE,      // a = view, b = 1: the host deletes the object instead (virtual destructor);
	                 // c = 1: the release starts a second before midnight on a clock that moves on a
	                 // second at every reading (its save runs across midnight)
	OP_PUSH,         // a = view, b = update type, recs (now and then a large push)
	OP_REMOVE,       // a = task, b = view (WM_REMOVE_TASKREC)
	OP_SETUSERID,    // a = view, b = user
	OP_HOST,         // a = what (see HostWhat), b = value
	OP_RELOAD,       // a = view, b = flag; c = 1: the host pushes recs before its loop runs the posted 查詢,
	                 // c = 2: ReloadAccounts(FALSE), a push of recs, ReloadAccounts(TRUE), then the loop;
	                 // c = 3: ReloadAccounts(FALSE) whose save runs across midnight (as OP_RELEASE's c = 1)
	OP_SELECT,       // a = view, b = combo item
	OP_QUERY,        // a = stock text (current view): type it and press 查詢
	OP_CLICK,        // a = row, b = button (0 刪 1 啟 2 停 3 代入); between press and release
	                 // c = 1: the host pushes recs, c = 2: the grid loses the mouse capture;
	                 // c = 3: released over another button of the row (刪 -> 啟 -> 停 -> 刪, 代入 -> 刪): nothing fires
	OP_CHECK,        // a = row: click its check box; c = 1: the host pushes recs between press and release
	OP_HEADER,       // click the check column's header; c = 1: the host pushes recs between press and release
	OP_MENU,         // a = 0 全部選取, 1 全部取消, 2 cancel; c = 1: push recs while the menu is up
	OP_COMMAND,      // a = 0 啟動選取, 1 停止選取, 2 刪除選取, 3 刪除已完成; c = 1: push recs while a box is up
	OP_RANGE,        // a = range kind (history): set the pickers and press 查詢; c = 1: recs arrive
	                 // between setting the pickers and the press, c = 2: recs arrive while a box is up
	OP_HISCLICK,     // a = row: 代入 of a history row
	OP_SCROLL,       // a = view, b = 0 down, 1 up, 2 end, 3 home
	OP_RESIZE,       // a = 0..2 view height, 3..5 drag a column edge
	OP_CLOCK,        // a = how far (see ClockStep)
	OP_FAULT,        // a = file step that fails in the next operation's first save
	OP_MODULE,       // unload and load the module again (views released first)
	OP_CHECKDATA,    // a = user
	OP_LOADRECS,     // ITradeView::LoadTaskRecs of the current view
	OP_REFRESH,      // a = view
	OP_KEY,          // a = view, b = 0 Enter, 1 Escape (through the host's loop)
	OP_BOOK,         // a = view, b = size (BookSize), c = variant: a push of a whole book of tasks
	                 // T0 .. T(n-1), as a host pushes the day's tasks (BookPick gives each)
	OP_COUNT
};

enum HostWhat : uint8_t {
	HOST_ACCOUNTS,   // b = account list variant
	HOST_READY,      // b = 0/1
	HOST_TRADESVC,   // b = 0/1 (asked when a view gets its services)
	HOST_USERSVC,    // b = 0/1
	HOST_USER,       // b = user the host's user service reports
	HOST_RIGHT,      // b = CheckAccountRight answer (0, 1, 2)
	HOST_CONVERT,    // b = 1: ConvertRawRuleData answers with its own text
	HOST_WHAT_COUNT
};

struct RecPick
{
	uint16_t nTask;    // T0 .. T11, up to T63 in a large push, up to T(n-1) in a book
	uint8_t nStatus;   // index into kStatuses
	uint8_t nAcc;      // index into kRecAccounts
	uint8_t nKind;     // index into kAccTypes
	uint8_t nTime;     // set time step
	uint8_t nProd;     // index into kProdPairs
};

struct Op
{
	OpKind kind = OP_GET;
	uint8_t a = 0, b = 0, c = 0;
	std::vector<RecPick> recs;
};

// The value tables the decoder picks from (the runner builds records from them).
extern const int kStatuses[];
extern const int kStatusCount;
extern const char* const kRecAccounts[];
extern const int kRecAccountCount;
extern const int kAccTypes[];
extern const int kAccTypeCount;
extern const char* const kProdPairs[][2];
extern const int kProdPairCount;
extern const char* const kUsers[];
extern const int kUserCount;
extern const char* const kStockTexts[];
extern const int kStockTextCount;
const int kTaskCount = 12;        // T0 .. T11, the tasks most operations name
const int kLargePoolCount = 64;   // T0 .. T63, the tasks of a large push
const int kAccountVariants = 6;
const int kRangeKinds = 6;
const int kClockSteps = 5;
const int kFaultKinds = 3;
const int kResizeKinds = 6;

// A book: its size for b, and its task k for variant c. Its sizes reach the
// sizes from which the module shares work with other threads (saving, reading
// and freeing many records).
const int kBookSizes = 4;
int BookSize(int b);
RecPick BookPick(int k, int nVariant);

// Bytes to operations; stops at the end of the bytes or after nMaxOps.
// Without bBooks a book's byte draws a push instead (a book makes the run's
// later operations slow: its views hold thousands of tasks).
std::vector<Op> Decode(const uint8_t* pData, size_t nSize, size_t nMaxOps = 100000, bool bBooks = false);
// nOps operations' worth of bytes from a seeded generator.
std::vector<uint8_t> SeededBytes(uint64_t nSeed, size_t nOps);

std::string OpText(const Op& op);
// Parses a script; on an unreadable line returns false with the line's number and text in strError.
bool ParseScript(const std::string& strText, std::vector<Op>& aryOps, std::string& strError);
std::string ScriptText(const std::vector<Op>& aryOps);

}  // namespace sim
