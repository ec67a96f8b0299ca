// DemoMarket.h - the demo terminal's simulated market and the rules of its
// tasks.
//
//   CDemoMarket     products with a price and a day volume that move by a
//                   seeded random walk, one step per Tick
//   DemoRule        what a task watches and what it orders, as the task's
//                   raw rule and setting data carry it (strRawRuleData,
//                   strRawSettingData): the terminal's own notation, which
//                   the module stores and hands back without reading it
//   DemoBook        a first start's book: a few hundred tasks under three
//                   accounts, and the history day files of the last two
//                   months written into the user's folder
#pragma once

#include "TaskRecord.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct DemoQuote
{
	std::string strCode;      // "2330"
	std::string strName;      // "台積電" (Big5)
	double dRefPrice = 0;     // the previous close
	double dPrice = 0;
	long long nVolume = 0;    // lots traded today
	double ChangePercent() const { return dRefPrice > 0 ? (dPrice - dRefPrice) * 100.0 / dRefPrice : 0; }
};

class CDemoMarket
{
public:
	explicit CDemoMarket(uint32_t nSeed);
	// One step of every product: the price moves by a few ticks at most
	// (never past the day's 10% limits), the volume grows.
	void Tick();
	const std::vector<DemoQuote>& Quotes() const { return m_aryQuotes; }
	const DemoQuote* Find(const std::string& strCode) const;
	// The price step of the exchange for a price (0.01 below 10 ... 5 from 1000).
	static double TickSize(double dPrice);
	static double RoundToTick(double dPrice);
	std::mt19937& Random() { return m_random; }

private:
	std::vector<DemoQuote> m_aryQuotes;
	std::mt19937 m_random;
};

enum DemoField { kFieldPrice, kFieldVolume, kFieldChange };

struct DemoRule
{
	std::string strTaskID;
	std::string strAccount;   // account ID
	std::string strCode;      // trigger and trade product
	DemoField field = kFieldPrice;
	bool bAtOrAbove = true;   // else at or below
	double dValue = 0;        // price, lots, or percent (signed)
	bool bBuy = true;
	int nQuantity = 1;        // lots
	bool bMarketPrice = false;
	double dLimitPrice = 0;
	int nPerOrder = 1;        // lots per order (split)
	int nPursueTicks = 2;
	__time32_t nSetTime = 0;

	// Whether the market meets the condition now.
	bool Holds(const DemoQuote& quote) const;
	int OrderCount() const { return (nQuantity + nPerOrder - 1) / nPerOrder; }

	// The raw data the task carries, and back.
	std::string RuleData() const;
	std::string SettingData() const;
	static bool Parse(const char* pszRuleData, const char* pszSettingData, DemoRule* pRule);

	// The texts of the task's columns (Big5).
	std::string TypeText() const;
	std::string ConditionText() const;
	std::string OrderText() const;
	std::string SplitText() const;
};

// A task record for the rule, as the terminal pushes it (status 0, waiting).
CTaskRecord* NewDemoTask(const DemoRule& rule, const CDemoMarket& market, __time32_t nSetTime,
                         const std::string& strAccountName);

struct DemoAccount
{
	std::string strID;
	std::string strName;   // Big5
};
const std::vector<DemoAccount>& DemoAccounts();

// The book of a first start: about nTasks rules near the market's prices,
// spread over the accounts, set over the last days before nNow.
std::vector<DemoRule> MakeDemoBook(CDemoMarket& market, int nTasks, __time32_t nNow);
// Writes the day files of the nDays days before the day of nNow (trading
// days only) into strUserFolder, each with some finished tasks; returns the
// number of records written.
int WriteDemoHistory(CDemoMarket& market, const std::string& strUserFolder, __time32_t nNow, int nDays);
