// TaskFileText.h - the text of a task file, built in one buffer.
//
// The writers of both task files put out one line per record: fixed
// attribute names, numbers, local times and attribute values. The document
// is built piece by piece straight into the buffer of the CString that the
// save writes out: each piece costs what its bytes cost, and the whole text
// is never copied (formatting every line into its own string and appending
// those, and then formatting the whole document once more, copies each byte
// several times).
//
// A text that is saved as it is built goes instead, a chunk at a time, to a
// sink (the file being written): the chunk's buffer is used again for the
// next one, so the bytes are handed on while they are still in the cache and
// a large file's text is never held whole.
#pragma once

#include <afxstr.h>

#include <cstring>
#include <string>

// Takes the bytes of a text built with a sink, in order.
class CTaskFileTextSink
{
public:
	virtual void OnText(const char* p, size_t n) = 0;

protected:
	~CTaskFileTextSink() = default;
};

// Takes the chunks of a text whole, as the strings they were built in, for
// a text that is built now and handed on later (TaskFileLines.h): each full
// chunk is kept (KeepChunk), and the next one is built in the buffer of a
// string given back earlier (TakeSpare; an empty string when there is none).
class CTaskFileChunkSink
{
public:
	virtual void KeepChunk(CString&& strChunk) = 0;
	virtual CString TakeSpare() = 0;

protected:
	~CTaskFileChunkSink() = default;
};

// The values a writer put in lately through it, each with its text and
// whether it reads back: a value whose characters are one of these buffers
// again is copied from here, without looking at its characters. For a
// writer whose records share their texts' buffers (a day file's read
// shares the texts that repeat from record to record); the buffers must
// not change while it is in use. One memo serves one field.
class CTaskFileAttrMemo
{
public:
	enum { SLOTS = 4 };

private:
	friend class CTaskFileText;
	struct SLOT
	{
		LPCTSTR     psz = NULL;
		std::string strText;
		bool        bSame = false;
	};
	SLOT     m_aSlots[SLOTS];
	unsigned m_nNext = 0;  // the slot a new value takes
};

class CTaskFileText
{
public:
	CTaskFileText() : m_pSink(NULL), m_pChunks(NULL), m_p(NULL), m_nLength(0), m_nCapacity(0), m_nBuffer(0) {}
	// The text goes to the sink in chunks of about TEXT_CHUNK bytes (Flush
	// hands over the rest); GetText and GetBytes then give only what is not
	// handed over yet.
	explicit CTaskFileText(CTaskFileTextSink* pSink)
		: m_pSink(pSink), m_pChunks(NULL), m_p(NULL), m_nLength(0), m_nCapacity(0), m_nBuffer(0)
	{
	}
	// The same chunks, each handed over as its string.
	explicit CTaskFileText(CTaskFileChunkSink* pChunks)
		: m_pSink(NULL), m_pChunks(pChunks), m_p(NULL), m_nLength(0), m_nCapacity(0), m_nBuffer(0)
	{
	}
	enum { TEXT_CHUNK = 256 * 1024 };
	~CTaskFileText() { Finish(); }
	CTaskFileText(const CTaskFileText&) = delete;
	CTaskFileText& operator=(const CTaskFileText&) = delete;

	void Reserve(size_t nBytes)
	{
		if (nBytes > m_nLength && (m_p == NULL || nBytes > m_nCapacity))
			Grow(nBytes - m_nLength);
	}
	size_t GetLength() const { return m_nLength; }

	template <size_t N>
	void Append(const char (&sz)[N]) { Append(sz, N - 1); }  // a literal
	void AppendText(const char* psz) { Append(psz, strlen(psz)); }
	void Append(const char* p, size_t n)
	{
		char* pTo = Room(n);
		memcpy(pTo, p, n);
		m_nLength += n;
	}
	void Append(const CString& str) { Append((LPCTSTR)str, (size_t)str.GetLength()); }
	// The number as "%d" writes it.
	void AppendInt(int nValue);
	// The value as GetXmlAttrText gives it; true when a read of the file
	// gives the value back byte for byte (printable ASCII, the characters
	// stored as entities or references, and pairs that decode to one
	// character and encode back to the same pair; no terminator inside).
	bool AppendAttr(const CString& strValue);
	// The same, through the field's memo.
	bool AppendAttr(const CString& strValue, CTaskFileAttrMemo& memo);
	// The local time as CTime(t).Format gives it with "%Y%m%d-%H%M%S", or
	// with "%Y%m%d" when !bWithTime.
	void AppendLocalTime(__time32_t t, BOOL bWithTime);

	// The document of a task file around its record lines:
	// "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='%s'>\n<Data SaveDate='%s'>\n%s</Data>\n</Result>"
	// in two parts: the head before the lines, the tail after them.
	void AppendDocumentHead(const CString& strSaveTime, const CString& strSaveDate);
	void AppendDocumentTail() { Append("</Data>\n</Result>"); }

	// Hands what is built to the sink.
	void Flush();
	CTaskFileTextSink* GetSink() const { return m_pSink; }

	// The text: the string the text was built in, handed over without a copy.
	CString GetText();
	std::string GetBytes() const;

private:
	// Room for n more bytes at the end of the text.
	char* Room(size_t n)
	{
		if (m_p == NULL || n > m_nCapacity - m_nLength)
			Grow(n);
		return m_p + m_nLength;
	}
	void Grow(size_t n);
	// AppendAttr; *pnStart is where the value's text starts in the buffer.
	bool AppendAttrAt(const CString& strValue, size_t* pnStart);
	// Ends the writing: the string holds the text.
	void Finish();
	// The text goes on in chunks (to a sink of either kind).
	bool IsChunked() const { return m_pSink != NULL || m_pChunks != NULL; }

	CTaskFileTextSink*  m_pSink;
	CTaskFileChunkSink* m_pChunks;
	// The text is written straight into the buffer of a CString (no copy
	// when it is handed over); m_p is that buffer while the text grows.
	CString m_str;
	char*   m_p;
	size_t  m_nLength;
	size_t  m_nCapacity;  // the bytes the text may take before it grows (or, with a sink, is handed on)
	size_t  m_nBuffer;    // with a sink: the size of the buffer
};



// Whether a read of a task file gives the pair back: code page 950 decodes
// it to one character of one UTF-16 unit and encodes that to the same pair.
BOOL IsRoundTripPair950(unsigned char cLead, unsigned char cTrail);

// CTime(t).Format("%Y%m%d") == strDay, without formatting a string.
BOOL IsLocalDay(__time32_t t, const CString& strDay);
