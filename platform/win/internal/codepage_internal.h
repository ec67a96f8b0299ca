// codepage_internal.h - the code page 950 converter's choice of loops
// (internal to the platform: the converter's own tests use it).
//
// Where the output has room for the worst case, code page 950 is converted
// by block loops: ASCII and double-byte characters whole runs at a time,
// with SSE2 where the machine has it (every x86-64), else with the same
// blocks in plain C++; elsewhere, and everywhere when they are switched off,
// one character at a time. All three give the same units, bytes, counts and
// errors; the switch is there so that the tests can hold them against each
// other on the same input, whichever machine they run on.
#pragma once

enum class VtCp950Loops {
    kBlocks,          // the default: SSE2 where the machine has it
    kPortableBlocks,  // the same blocks without SSE2 (what other machines run)
    kOneByOne,        // one character at a time (the reference)
};

// Applies to the conversions that start after the call.
void VtCp950UseLoops(VtCp950Loops loops);
