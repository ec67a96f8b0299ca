// winfile_fault.cpp - the fault injector of the platform's file operations.
//   VtInjectFileFault, VtClearFileFaults, VtFileFaultCheck
#include "winfile.h"

#include <mutex>
#include <vector>

namespace {

struct Fault {
    VtFileOp op;
    int nRemaining;  // calls of that kind still to pass before this one fails
    int err;
};

std::mutex& FaultMutex() {
    static std::mutex* p = new std::mutex;  // never destroyed: file calls may run during exit
    return *p;
}
std::vector<Fault>& Faults() {
    static std::vector<Fault>* p = new std::vector<Fault>;
    return *p;
}

}  // namespace

void VtInjectFileFault(VtFileOp op, int nth, int err) {
    if (nth < 1) nth = 1;
    std::lock_guard<std::mutex> lock(FaultMutex());
    Faults().push_back(Fault{op, nth, err});
}

void VtClearFileFaults() {
    std::lock_guard<std::mutex> lock(FaultMutex());
    Faults().clear();
}

int VtFileFaultCheck(VtFileOp op) {
    std::lock_guard<std::mutex> lock(FaultMutex());
    std::vector<Fault>& faults = Faults();
    int result = 0;
    for (size_t i = 0; i < faults.size();) {
        if (faults[i].op == op && --faults[i].nRemaining <= 0) {
            if (result == 0) result = faults[i].err;
            faults.erase(faults.begin() + (ptrdiff_t)i);
            continue;
        }
        ++i;
    }
    return result;
}
