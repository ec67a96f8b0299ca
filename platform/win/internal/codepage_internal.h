// codepage_internal.h - the code page 950 converter's switch between its two
// kinds of loops (internal to the platform: the converter's own tests use it).
//
// Where the output has room for the worst case, code page 950 is converted
// by block loops (ASCII and double-byte characters sixteen at a time, with
// SSE2 where the machine has it); elsewhere, and everywhere when the block
// loops are switched off, one character at a time. Both give the same
// units, bytes, counts and errors; the switch is there so that the tests can
// hold one against the other on the same input.
#pragma once

// On by default; applies to the conversions that start after the call.
void VtCp950UseBlockLoops(bool bUse);
