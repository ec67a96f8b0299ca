// XmlAttrText.h - text values as the task files store them in attributes.
#pragma once

// The value as it goes between the quotes of an attribute of a task file:
// XML-escaped (GetXmlEscaped), with line feeds, carriage returns and tabs as
// character references, and with what no XML file can carry replaced by "?"
// (control characters; a lead byte and the byte after it that are no code
// page 950 character, taken together as the code page reads them; a lone
// lead byte at the end). An XML reader turns
// literal line feeds in an attribute into spaces, and a file holding an
// uncarriable byte would not load at all, losing every record in it.
CString GetXmlAttrText(const CString& strText);
