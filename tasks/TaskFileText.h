// TaskFileText.h - the text of a task file, built in one buffer.
//
// The writers of both task files put out one line per record: fixed
// attribute names, numbers, local times and attribute values. The document
// is built piece by piece straight into the buffer of the CString that the
// save writes out: each piece costs what its bytes cost, and the whole text
// is never copied (formatting every line into its own string and appending
// those, and then formatting the whole document once more, copies each byte
// several times).
#pragma once

#include <afxstr.h>

#include <cstring>
#include <string>

class CTaskFileText
{
public:
	CTaskFileText() : m_p(NULL), m_nLength(0), m_nCapacity(0) {}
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
	// The value as GetXmlAttrText gives it.
	void AppendAttr(const CString& strValue);
	// The local time as CTime(t).Format gives it with "%Y%m%d-%H%M%S", or
	// with "%Y%m%d" when !bWithTime.
	void AppendLocalTime(__time32_t t, BOOL bWithTime);

	// The document of a task file around its record lines:
	// "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='%s'>\n<Data SaveDate='%s'>\n%s</Data>\n</Result>"
	// in two parts: the head before the lines, the tail after them.
	void AppendDocumentHead(const CString& strSaveTime, const CString& strSaveDate);
	void AppendDocumentTail() { Append("</Data>\n</Result>"); }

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
	// Ends the writing: the string holds the text.
	void Finish();

	// The text is written straight into the buffer of a CString (no copy
	// when it is handed over); m_p is that buffer while the text grows.
	CString m_str;
	char*   m_p;
	size_t  m_nLength;
	size_t  m_nCapacity;
};



// CTime(t).Format("%Y%m%d") == strDay, without formatting a string.
BOOL IsLocalDay(__time32_t t, const CString& strDay);
