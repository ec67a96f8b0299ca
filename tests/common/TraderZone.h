// TraderZone.h - the one place the tests set their time zone.
#pragma once

// Puts the process in the trader's zone (Asia/Taipei): day-file names, saved
// dates and the views' times are Taipei's, however the program was started.
// The tests' main calls it before any test, CModuleScratch::Open again (the
// simulator has a main of its own).
void UseTraderZone();
