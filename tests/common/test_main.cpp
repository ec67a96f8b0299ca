// test_main.cpp - the main of every GoogleTest program: the trader's zone is
// set before any test reads the clock, so a program gives the same results
// from ctest and from a shell in any zone.
#include "TraderZone.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	UseTraderZone();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
