// TaskFileLines.cpp - building the lines of a task file on several threads.
//
// Call flow of AppendLinesInOrder with more than one range:
//   doc.Flush (what doc holds goes first) -> the code page tables are built
//   -> workers start, each claiming the next range while fewer than
//   kAheadPerThread ranges per thread wait to be handed on, or handing the
//   next range to the computing sink -> the calling thread hands range 0,
//   1, 2, ... to the sink as each is done (building a range or computing
//   while the next is not) and waits for the computing sink to have them
//   all -> every worker is stopped and joined -> a range's failure is
//   thrown again.
#include "stdafx.h"
#include "TaskFileLines.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The lines of a range: some 600 KB of a day file, a few chunks.
const size_t kRangeLines = 1024;
// A text of fewer lines is built on the calling thread: starting threads
// would cost about what they save.
const size_t kMinThreadedLines = 4 * kRangeLines;
// How many ranges each thread may have built ahead of the one handed on.
const size_t kAheadPerThread = 2;
const int kMaxThreads = 4;

struct LINE_RANGE
{
	std::vector<CString> aryChunks;  // the range's text, in order
	std::exception_ptr error;        // what building it threw
	bool bDone = false;
	int nUses = 0;                   // the sinks that have yet to get it
};

// The ranges of one text, shared by the threads that build them. Guarded by
// m_mutex: every member but the chunks of a range that is being built,
// which only its builder touches until it is done.
class CLineBuild
{
public:
	// pCompute: a sink that only computes, which gets the ranges in order
	// on whichever thread is free (or null).
	CLineBuild(size_t nLines, size_t nRanges, CTaskFileLines& lines, int nThreads, CTaskFileTextSink* pCompute)
		: m_lines(lines), m_nLines(nLines), m_aryRanges(nRanges), m_nAhead(kAheadPerThread * (size_t)nThreads),
		  m_pCompute(pCompute), m_nComputed(pCompute != NULL ? 0 : nRanges)
	{
		for (LINE_RANGE& range : m_aryRanges)
			range.nUses = pCompute != NULL ? 2 : 1;
		// Room for every spare buffer: keeping one never allocates.
		m_arySpare.reserve(2 * m_nAhead);
	}

	// A worker: builds ranges, and hands them to the computing sink, until
	// nothing is left to do or the build stops.
	void Work()
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		while (!m_bStop)
		{
			if (RunTaskLocked(lock))
				continue;
			if (IsAllClaimed() && m_nComputed >= m_aryRanges.size())
				return;
			m_cvRoom.wait(lock);
		}
	}

	// The calling thread: hands every range to the sink in order, and
	// returns once the computing sink has had every range too.
	void HandOn(CTaskFileTextSink* pSink)
	{
		for (size_t nRange = 0; nRange < m_aryRanges.size(); nRange++)
		{
			LINE_RANGE& range = m_aryRanges[nRange];
			{
				std::unique_lock<std::mutex> lock(m_mutex);
				while (!range.bDone)
				{
					if (!RunTaskLocked(lock))
						m_cvDone.wait(lock);
				}
			}
			if (range.error)
				std::rethrow_exception(range.error);
			for (const CString& strChunk : range.aryChunks)
				pSink->OnText(strChunk, (size_t)strChunk.GetLength());
			std::lock_guard<std::mutex> lock(m_mutex);
			m_nHanded++;
			ReleaseLocked(range);
		}
		std::unique_lock<std::mutex> lock(m_mutex);
		while (m_nComputed < m_aryRanges.size())
		{
			if (m_aryRanges[m_nComputed].error)
				std::rethrow_exception(m_aryRanges[m_nComputed].error);
			if (!RunTaskLocked(lock))
				m_cvDone.wait(lock);
		}
	}

	// No range is claimed any more; workers waiting for room end.
	void Stop()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_bStop = true;
		m_cvRoom.notify_all();
	}

	CString TakeSpare()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		if (m_arySpare.empty())
			return CString();
		CString str = std::move(m_arySpare.back());
		m_arySpare.pop_back();
		return str;
	}

private:
	// The chunks of one range: kept whole, built in spare buffers.
	class CRangeChunks : public CTaskFileChunkSink
	{
	public:
		CRangeChunks(CLineBuild& build, std::vector<CString>& aryChunks) : m_build(build), m_aryChunks(aryChunks) {}
		void KeepChunk(CString&& strChunk) override { m_aryChunks.push_back(std::move(strChunk)); }
		CString TakeSpare() override { return m_build.TakeSpare(); }

	private:
		CLineBuild& m_build;
		std::vector<CString>& m_aryChunks;
	};

	// Under the lock: whether a range may be claimed and built, or handed
	// to the computing sink.
	bool CanClaim() const
	{
		return m_nNext < m_aryRanges.size() && m_nNext < std::min(m_nHanded, m_nComputed) + m_nAhead;
	}
	bool IsAllClaimed() const { return m_nNext >= m_aryRanges.size(); }
	bool CanCompute() const
	{
		return !m_bComputing && m_nComputed < m_aryRanges.size() && m_aryRanges[m_nComputed].bDone &&
		       !m_aryRanges[m_nComputed].error;
	}

	// Under the lock, which it gives up while it works: hands the next
	// range to the computing sink, or else builds the next range; false
	// when neither can be done now.
	bool RunTaskLocked(std::unique_lock<std::mutex>& lock)
	{
		if (CanCompute())
		{
			LINE_RANGE& range = m_aryRanges[m_nComputed];
			m_bComputing = true;
			lock.unlock();
			for (const CString& strChunk : range.aryChunks)
				m_pCompute->OnText(strChunk, (size_t)strChunk.GetLength());
			lock.lock();
			m_bComputing = false;
			m_nComputed++;
			ReleaseLocked(range);
			m_cvDone.notify_all();
			m_cvRoom.notify_all();
			return true;
		}
		if (CanClaim())
		{
			size_t nRange = m_nNext++;
			lock.unlock();
			Build(nRange);
			lock.lock();
			return true;
		}
		return false;
	}

	// Under the lock: one sink has had the range; once both have, its
	// buffers serve later chunks (those of the usual size: one grown for a
	// long value is freed).
	void ReleaseLocked(LINE_RANGE& range)
	{
		if (--range.nUses > 0)
			return;
		for (CString& strChunk : range.aryChunks)
		{
			if (strChunk.GetAllocLength() == CTaskFileText::TEXT_CHUNK && m_arySpare.size() < 2 * m_nAhead)
				m_arySpare.push_back(std::move(strChunk));
		}
		range.aryChunks.clear();
		m_cvRoom.notify_all();
	}

	void Build(size_t nRange)
	{
		LINE_RANGE& range = m_aryRanges[nRange];
		std::exception_ptr error;
		try
		{
			CRangeChunks chunks(*this, range.aryChunks);
			CTaskFileText text(&chunks);
			size_t nFirst = nRange * kRangeLines;
			m_lines.AppendRange(text, nRange, nFirst, std::min(nFirst + kRangeLines, m_nLines));
			text.Flush();
		}
		catch (...)
		{
			error = std::current_exception();
		}
		std::lock_guard<std::mutex> lock(m_mutex);
		range.error = error;
		range.bDone = true;
		m_cvDone.notify_all();
		m_cvRoom.notify_all();  // it may go to the computing sink
	}

	CTaskFileLines& m_lines;
	const size_t m_nLines;
	std::vector<LINE_RANGE> m_aryRanges;
	const size_t m_nAhead;  // ranges that may be claimed beyond those handed on
	std::mutex m_mutex;
	std::condition_variable m_cvDone;  // a range is done, or computed
	std::condition_variable m_cvRoom;  // there may be work for a worker, or the build stops
	CTaskFileTextSink* const m_pCompute;
	size_t m_nNext = 0;                // the next range to claim
	size_t m_nHanded = 0;              // the ranges handed to the sink
	size_t m_nComputed;                // the ranges handed to the computing sink
	bool m_bComputing = false;         // a thread is handing it one
	bool m_bStop = false;
	std::vector<CString> m_arySpare;   // buffers of chunks handed on
};

}  // namespace

int GetTextThreadCount()
{
	// The processors this process may run on, at most kMaxThreads.
	SYSTEM_INFO si;
	::GetSystemInfo(&si);
	return (int)std::min(std::max(si.dwNumberOfProcessors, (DWORD)1), (DWORD)kMaxThreads);
}

size_t CountLineRanges(size_t nLines, int nThreads)
{
	if (nThreads <= 1 || nLines < kMinThreadedLines)
		return 1;
	return (nLines + kRangeLines - 1) / kRangeLines;
}

void AppendLinesInOrder(CTaskFileText& doc, size_t nLines, CTaskFileLines& lines, int nThreads,
                        CTaskFileTextSink* pWrite, CTaskFileTextSink* pCompute)
{
	nThreads = std::min(nThreads, kMaxThreads);
	const size_t nRanges = CountLineRanges(nLines, nThreads);
	CTaskFileTextSink* pSink = pWrite != NULL ? pWrite : doc.GetSink();
	if (nRanges <= 1 || doc.GetSink() == NULL)
	{
		lines.AppendRange(doc, 0, 0, nLines);
		return;
	}
	doc.Flush();
	{
		// The code page tables of the values are built here, once, before
		// any worker asks for them.
		CTaskFileText warm;
		warm.AppendAttr(CString("a"));
	}

	CLineBuild build(nLines, nRanges, lines, nThreads, pWrite != NULL ? pCompute : NULL);
	// Every worker is stopped and joined before the call returns or throws
	// (the workers go before the build).
	std::vector<std::thread> aryWorkers;
	struct CStopAndJoin
	{
		CLineBuild& build;
		std::vector<std::thread>& aryWorkers;
		~CStopAndJoin()
		{
			build.Stop();
			for (std::thread& worker : aryWorkers)
				worker.join();
		}
	} join{ build, aryWorkers };
	for (int i = 1; i < nThreads; i++)
	{
		try
		{
			aryWorkers.emplace_back([&build] { build.Work(); });
		}
		catch (...)
		{
			break;  // no thread: its share goes to the others and to this one
		}
	}
	build.HandOn(pSink);
}
