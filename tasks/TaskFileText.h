// TaskFileText.h - the text of a task file, built in one buffer.
//
// The writers of both task files put out one line per record: fixed
// attribute names, numbers, local times and attribute values. Building the
// document piece by piece into one growing buffer costs what the bytes cost;
// formatting every line into its own string and appending those (and then
// formatting the whole document once more) copies each byte several times.
#pragma once

#include <afxstr.h>

#include <string>

class CTaskFileText
{
public:
	void Reserve(size_t nBytes) { m_str.reserve(nBytes); }
	size_t GetLength() const { return m_str.size(); }

	template <size_t N>
	void Append(const char (&sz)[N]) { m_str.append(sz, N - 1); }  // a literal
	void AppendText(const char* psz) { m_str.append(psz); }
	void Append(const char* p, size_t n) { m_str.append(p, n); }
	void Append(const CString& str) { m_str.append((LPCTSTR)str, (size_t)str.GetLength()); }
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

	CString GetText() const { return CString(m_str.data(), (int)m_str.size()); }
	const std::string& GetBytes() const { return m_str; }

private:
	std::string m_str;
};



// CTime(t).Format("%Y%m%d") == strDay, without formatting a string.
BOOL IsLocalDay(__time32_t t, const CString& strDay);
