// The lines of a task file built on several threads: the sink must get the
// bytes a build on one thread gives, in order and only on the calling
// thread, for line counts on either side of every split into ranges.
#include "stdafx.h"
#include "TaskFileLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines of varying length and content, one of them longer than a chunk.
class CTestLines : public CTaskFileLines
{
public:
	explicit CTestLines(size_t nThrowAt = (size_t)-1) : m_nThrowAt(nThrowAt) {}

	void AppendRange(CTaskFileText& text, size_t nRange, size_t nFirst, size_t nEnd) override
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_setRanges.insert(nRange);
			m_setThreads.insert(std::this_thread::get_id());
		}
		for (size_t i = nFirst; i < nEnd; i++)
		{
			if (i == m_nThrowAt)
				AfxThrowMemoryException();
			text.Append("<L n='");
			text.AppendInt((int)i);
			text.Append("' v='");
			text.AppendAttr(i == 4500 ? m_strLong : m_aValues[i % 4]);
			text.Append(std::string(i % 37, 'x').c_str(), i % 37);
			text.Append("' />\n");
		}
	}

	std::mutex m_mutex;
	std::set<size_t> m_setRanges;
	std::set<std::thread::id> m_setThreads;

private:
	size_t m_nThrowAt;
	CString m_strLong = CString('y', CTaskFileText::TEXT_CHUNK + 1000);
	CString m_aValues[4] = { "", "a&b<c>", "成交價 >= 600.5", "'\"\n" };
};

struct CCollect : public CTaskFileTextSink
{
	std::string strBytes;
	std::set<std::thread::id> setThreads;
	void OnText(const char* p, size_t n) override
	{
		strBytes.append(p, n);
		setThreads.insert(std::this_thread::get_id());
	}
};

// Where two texts first differ (their length when one is the other),
// rather than megabytes of text in a failure.
size_t Mismatch(const std::string& a, const std::string& b)
{
	return (size_t)(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

std::string Build(size_t nLines, int nThreads, CTestLines& lines, CCollect& sink)
{
	CTaskFileText doc(&sink);
	doc.Append("<head>\n");
	AppendLinesInOrder(doc, nLines, lines, nThreads);
	doc.Append("</tail>");
	doc.Flush();
	return sink.strBytes;
}

// A sink that writes and computes (as a file and its hash), given apart.
struct CWriteAndCompute : public CTaskFileTextSink
{
	CCollect write;
	CCollect compute;
	void OnText(const char* p, size_t n) override
	{
		write.OnText(p, n);
		compute.OnText(p, n);
	}
};

std::string BuildApart(size_t nLines, int nThreads, CTestLines& lines, CWriteAndCompute& sink)
{
	CTaskFileText doc(&sink);
	doc.Append("<head>\n");
	AppendLinesInOrder(doc, nLines, lines, nThreads, &sink.write, &sink.compute);
	doc.Append("</tail>");
	doc.Flush();
	return sink.write.strBytes;
}

// The line counts where the split changes: the fewest that are split at all,
// and each count that starts a new range, with their neighbours.
std::vector<size_t> CountsAroundSplits(int nThreads)
{
	std::vector<size_t> aryCounts = { 0, 1, 2 };
	size_t nLast = CountLineRanges(0, nThreads);
	for (size_t n = 1; n <= 12000; n++)
	{
		size_t nRanges = CountLineRanges(n, nThreads);
		if (nRanges != nLast && aryCounts.size() < 14)
		{
			aryCounts.push_back(n - 1);
			aryCounts.push_back(n);
			aryCounts.push_back(n + 1);
		}
		nLast = nRanges;
	}
	aryCounts.push_back(30000);
	return aryCounts;
}

TEST(TaskFileLines, EveryThreadCountGivesTheBytesOfOneThread)
{
	for (int nThreads : { 2, 3, 4 })
	{
		for (size_t nLines : CountsAroundSplits(nThreads))
		{
			SCOPED_TRACE(testing::Message() << nThreads << " threads, " << nLines << " lines");
			CTestLines one;
			CCollect oneSink;
			const std::string strOne = Build(nLines, 1, one, oneSink);
			ASSERT_EQ(one.m_setRanges, std::set<size_t>({ 0 }));

			CTestLines many;
			CCollect manySink;
			const std::string strMany = Build(nLines, nThreads, many, manySink);
			EXPECT_EQ(Mismatch(strMany, strOne), strOne.size());
			EXPECT_EQ(strMany.size(), strOne.size());
			EXPECT_EQ(many.m_setRanges.size(), CountLineRanges(nLines, nThreads));
			EXPECT_EQ(manySink.setThreads, std::set<std::thread::id>({ std::this_thread::get_id() }));

			// The same with the computing part of the sink given apart.
			CTestLines apart;
			CWriteAndCompute apartSink;
			const std::string strApart = BuildApart(nLines, nThreads, apart, apartSink);
			EXPECT_EQ(Mismatch(strApart, strOne), strOne.size());
			EXPECT_EQ(strApart.size(), strOne.size());
			EXPECT_EQ(apartSink.compute.strBytes, strApart);
			EXPECT_EQ(apartSink.write.setThreads, std::set<std::thread::id>({ std::this_thread::get_id() }));
		}
	}
	// A large text is built on more than the calling thread (unless the
	// machine has one processor).
	if (GetTextThreadCount() > 1)
	{
		CTestLines lines;
		CCollect sink;
		Build(100000, GetTextThreadCount(), lines, sink);
		EXPECT_GT(lines.m_setThreads.size(), 1u);
	}
}

TEST(TaskFileLines, AFailureInARangeIsThrownOnTheCallingThread)
{
	for (size_t nThrowAt : { (size_t)0, (size_t)5000, (size_t)29999 })
	{
		SCOPED_TRACE(nThrowAt);
		CTestLines lines(nThrowAt);
		CWriteAndCompute apart;
		CCollect& sink = apart.write;
		bool bThrown = false;
		try
		{
			BuildApart(30000, 4, lines, apart);
		}
		catch (CMemoryException* e)
		{
			e->Delete();
			bThrown = true;
		}
		EXPECT_TRUE(bThrown);
		// What went to the sink is the text up to a line before the failure.
		CTestLines whole;
		CCollect wholeSink;
		const std::string strWhole = Build(30000, 1, whole, wholeSink);
		EXPECT_LT(sink.strBytes.size(), strWhole.size());
		EXPECT_EQ(Mismatch(sink.strBytes, strWhole), sink.strBytes.size());
	}
}

}  // namespace
