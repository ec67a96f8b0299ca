// The demo terminal's market and rules: the random walk stays on the
// exchange's ticks and inside the day's limits and repeats with its seed;
// a rule goes through its raw data and back and holds exactly when its
// condition does; the generated book and history are what a first start
// promises.
#include "DemoMarket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(DemoMarket, TheWalkKeepsToTicksAndLimitsAndRepeatsWithItsSeed)
{
	// a and b share a seed and must agree on every quote; c has another and must part from them
	// somewhere.
	CDemoMarket a(7), b(7), c(8);
	for (int i = 0; i < 2000; i++)
	{
		a.Tick();
		b.Tick();
		c.Tick();
	}
	// Gathered over all quotes, because two different walks may still meet at the same price for
	// one of them.
	bool bDiffers = false;
	for (size_t i = 0; i < a.Quotes().size(); i++)
	{
		const DemoQuote& q = a.Quotes()[i];
		EXPECT_EQ(q.dPrice, b.Quotes()[i].dPrice);
		EXPECT_EQ(q.nVolume, b.Quotes()[i].nVolume);
		bDiffers = bDiffers || q.dPrice != c.Quotes()[i].dPrice;
		// The slack of 1e-9 absorbs rounding, as 0.9 and 1.1 have no exact binary form. A
		// reference price of 600 allows 540 to 660.
		EXPECT_GE(q.dPrice, q.dRefPrice * 0.9 - 1e-9) << q.strCode;
		EXPECT_LE(q.dPrice, q.dRefPrice * 1.1 + 1e-9) << q.strCode;
		// The step depends on the price itself, so it is asked for at the current price. The
		// quotient must be a whole number, give or take floating-point error.
		double dSteps = q.dPrice / CDemoMarket::TickSize(q.dPrice);
		EXPECT_NEAR(dSteps, std::round(dSteps), 1e-6) << q.strCode << " " << q.dPrice;
	}
	EXPECT_TRUE(bDiffers);
}

TEST(DemoRule, RawDataRoundTripsAndConditionsHoldAtTheirThresholds)
{
	DemoQuote q;
	q.strCode = "2330";
	q.dRefPrice = 600;
	q.dPrice = 615;
	q.nVolume = 5000;
	struct Case
	{
		DemoField field;
		bool bAtOrAbove;
		double dValue;
		bool bHolds;
	};
	// The quote stands exactly on each threshold or just past it, and equality holds in both
	// directions. The change is a percentage of the reference price: (615 - 600) / 600 is 2.5, so
	// 2.5 holds and 2.6 does not.
	const Case cases[] = {
		{ kFieldPrice, true, 615, true },   { kFieldPrice, true, 616, false },  { kFieldPrice, false, 615, true },
		{ kFieldPrice, false, 614, false }, { kFieldVolume, true, 5000, true }, { kFieldVolume, true, 5001, false },
		{ kFieldChange, true, 2.5, true },  { kFieldChange, true, 2.6, false }, { kFieldChange, false, -1, false },
	};
	for (const Case& c : cases)
	{
		DemoRule r;
		r.strTaskID = "T0001";
		r.strAccount = "9801234";
		r.strCode = "2330";
		r.field = c.field;
		r.bAtOrAbove = c.bAtOrAbove;
		r.dValue = c.dValue;
		r.bBuy = false;
		r.nQuantity = 5;
		r.nPerOrder = 2;
		r.dLimitPrice = 612;
		r.nSetTime = 1797900000;
		EXPECT_EQ(r.Holds(q), c.bHolds) << r.ConditionText();
		DemoRule back;
		// The parsed rule is compared by writing it out again, so a field lost on the way in shows
		// as a difference in the text.
		ASSERT_TRUE(DemoRule::Parse(r.RuleData().c_str(), r.SettingData().c_str(), &back));
		EXPECT_EQ(back.RuleData(), r.RuleData());
		EXPECT_EQ(back.SettingData(), r.SettingData());
		EXPECT_EQ(back.Holds(q), c.bHolds);
		// Five units at two per order make orders of 2, 2 and 1: the count rounds up.
		EXPECT_EQ(back.OrderCount(), 3);
	}
	DemoRule none;
	// Well-formed XML without the rule's content is refused, not read as an empty rule.
	EXPECT_FALSE(DemoRule::Parse("<Rule/>", "", &none));
}

TEST(DemoBook, AFirstStartHasHundredsOfTasksUnderThreeAccountsAndTwoMonthsOfHistory)
{
	const __time32_t kNow = 1797905700;   // 2026-12-22 10:15, a Tuesday
	CDemoMarket market(20261222);
	std::vector<DemoRule> book = MakeDemoBook(market, 300, kNow);
	ASSERT_EQ(book.size(), 300u);
	std::set<std::string> setAccounts, setIDs;
	for (size_t i = 0; i < book.size(); i++)
	{
		setAccounts.insert(book[i].strAccount);
		setIDs.insert(book[i].strTaskID);
		EXPECT_LT(book[i].nSetTime, kNow);
		if (i > 0) {
			EXPECT_GE(book[i - 1].nSetTime, book[i].nSetTime);   // newest first
		}
	}
	EXPECT_EQ(setAccounts.size(), 3u);
	// A set drops duplicates, so 300 entries mean that no two tasks share an ID.
	EXPECT_EQ(setIDs.size(), 300u);

	char szTemplate[] = "/tmp/vt-demobook-XXXXXX";
	fs::path dir = ::mkdtemp(szTemplate);
	// The return value is the number of records written, checked below against the elements found
	// in the files.
	int nRecords = WriteDemoHistory(market, dir.string(), kNow, 60);
	int nFiles = 0, nLines = 0;
	for (const auto& entry : fs::directory_iterator(dir))
	{
		nFiles++;
		std::ifstream in(entry.path(), std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		std::string str = ss.str();
		// rfind with position 0 can match only at the start, so this tests the prefix. The binary
		// read keeps the line break as it was written.
		EXPECT_EQ(str.rfind("<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='", 0), 0u);
		// at++ steps off the match just counted, or find would return it again for ever. The space
		// in the pattern keeps longer element names from matching.
		for (size_t at = 0; (at = str.find("<TaskRecord ", at)) != std::string::npos; at++)
			nLines++;
	}
	EXPECT_EQ(nLines, nRecords);
	// Sixty days are eight weeks and four days, so 40 weekdays and a few more. The bounds leave
	// some room at the ends of the range.
	EXPECT_GE(nFiles, 40);   // the trading days of two months, and today
	EXPECT_LE(nFiles, 46);
	EXPECT_TRUE(fs::exists(dir / "HisTaskRecord_20261222.xml"));
	EXPECT_FALSE(fs::exists(dir / "HisTaskRecord_20261220.xml"));   // a Sunday
	fs::remove_all(dir);
}

}  // namespace
