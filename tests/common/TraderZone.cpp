// TraderZone.cpp - the trader's time zone for the tests.
#include "TraderZone.h"

#include <cstdlib>
#include <ctime>

void UseTraderZone()
{
	::setenv("TZ", "Asia/Taipei", 1);
	::tzset();
}
