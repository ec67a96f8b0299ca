// Compiled with -m32 by the test suite: the record and the account entry
// have the host's 32-bit layout (the checks are static assertions in the
// headers; this adds the pointer width itself).
#include "TaskRecord.h"
#include "TradeViewInterface.h"

static_assert(sizeof(void*) == 4, "compiled as a 32-bit program");
static_assert(sizeof(CString) == 4, "CString is one pointer wide");
static_assert(sizeof(CTaskRecord) == 88, "CTaskRecord is 88 bytes");
