// vt_xmlparse.h - turning a document's bytes into a pugixml tree the way the
// DOM loads them: decoding by the declared encoding, parsing, and the checks
// of well-formedness that pugixml leaves out. Internal to the DOM (xmldom.cpp).
#pragma once

#include <pugixml.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// One parsed document: the decoded UTF-8 text and the tree that points into
// it. Shared by the document and every node taken from it (intrusive count).
struct VtXmlTree {
    std::atomic<long> refs{1};
    std::string text;  // UTF-8, parsed in place: the tree's strings live here
    pugi::xml_document doc;

    void AddRef() { ++refs; }
    void Release()
    {
        if (--refs == 0)
            delete this;
    }
};

// Why a load failed. The codes are this platform's own (0xC00CE5xx), one per
// kind of failure, so callers can tell kinds apart.
enum VtXmlErrorKind {
    VTXML_OK = 0,
    VTXML_CANNOT_READ = 1,        // the file cannot be opened or read
    VTXML_BAD_ENCODING = 2,       // unknown or unsupported declared encoding
    VTXML_UNDECODABLE = 3,        // bytes that do not decode in the encoding
    VTXML_BAD_CHARACTER = 4,      // a character XML does not allow
    VTXML_SYNTAX = 5,             // pugixml's own syntax errors (tags, attributes, ...)
    VTXML_MISMATCHED_TAG = 6,     // end tag does not match, or an element is not closed
    VTXML_NO_ROOT = 7,            // no root element
    VTXML_SECOND_ROOT = 8,        // a second root element
    VTXML_TEXT_OUTSIDE_ROOT = 9,  // text before or after the root element
    VTXML_DUPLICATE_ATTRIBUTE = 10,
    VTXML_UNDEFINED_ENTITY = 11,
    VTXML_BAD_CHAR_REF = 12,
    VTXML_BAD_DECLARATION = 13,   // a malformed or misplaced XML declaration
    VTXML_BAD_DOCTYPE = 14,       // a misplaced or repeated DOCTYPE
    VTXML_LT_IN_ATTRIBUTE = 15,
    VTXML_OUT_OF_MEMORY = 16,
    VTXML_TOO_COMPLEX = 17        // the tree would take more memory than a load of the file may
};

struct VtXmlError {
    VtXmlErrorKind kind = VTXML_OK;
    std::string reason;  // English text for the parse error object
    long pos = -1;       // byte position in the decoded text, or -1

    // As MSXML reports them: text that is not a document gives a code of the
    // parser's range 0xC00CE000-0xC00CEFFF; a file that cannot be read gives
    // INET_E_OBJECT_NOT_FOUND, and running out of memory E_OUTOFMEMORY, so
    // that a reader can tell a broken file from one it could not look at.
    long Code() const
    {
        if (kind == VTXML_OK)
            return 0;
        if (kind == VTXML_CANNOT_READ)
            return static_cast<long>(0x800C0006u);
        if (kind == VTXML_OUT_OF_MEMORY)
            return static_cast<long>(0x8007000Eu);
        return static_cast<long>(0xC00CE500u + kind);
    }
};

// The memory a load of a file may take for its text and its tree together:
// twice the file, and never less than this (a small file of many tiny
// elements may take many times its size). A file whose tree would take more
// is refused (VTXML_TOO_COMPLEX, a parse error: the file is one that did not
// parse) rather than held in a tree many times its size.
const size_t kVtXmlLoadMemoryFloor = 64u << 20;

// Parses the bytes of a file (takes over the string's buffer). bytesFromString
// is true for loadXML text, which is UTF-8 already and whose declared
// encoding is ignored. On success tree.doc holds the document.
bool VtXmlParse(std::string&& bytes, bool bytesFromString, VtXmlTree& tree, VtXmlError& err);
// The same for a document that starts `room` bytes into the buffer: a big5
// document is decoded in place into the front of the buffer (room of half
// the document's length is enough for double-byte text), so that no second
// buffer of the document's size is needed. The room is dropped otherwise.
bool VtXmlParse(std::string&& bytes, size_t room, bool bytesFromString, VtXmlTree& tree, VtXmlError& err);
// Whether the first bytes of a file (up to 4096 of them: the declaration is
// looked for there) make it a document that VtXmlParse decodes in place.
bool VtXmlDecodesInPlace(const char* head, size_t n);
// The character that a character reference names, as the DOM expands it:
// name is the text between "&" and ";" ("#65", "#x41"; a lowercase "x").
// 1 with *v; 0 for a malformed one (no digits, a bad digit, a value past
// U+10FFFF); -1 for a character XML does not allow.
int VtXmlCharRef(const char* name, size_t len, uint32_t* v);

// The UTF-16 unit that a lead / trail byte pair of a big5 document decodes
// to, 0 when the pair is no character there.
char16_t VtXmlCp950Pair(unsigned lead, unsigned trail);

// Opens a file for reading, as the DOM reads one: only a regular file (a
// FIFO or a device is refused before it is opened, and the file opened must
// be the one looked at), without waiting. The descriptor, or -1.
int VtXmlOpenFile(const std::string& path);

// The records of a task file, read straight from its bytes (xmlrecords.cpp):
// see IVtXmlRecordDocument::readRecords. fd is read to its end (and not
// closed). True when the sink was given every record.
struct IVtXmlRecordSink;
bool VtXmlReadRecords(int fd, const char* root, const char* container, const char* item, IVtXmlRecordSink* sink);
// Whether the file read from fd (from its start; not closed) is a big5
// document with a byte that does not decode, which VtXmlParse refuses before
// it parses anything: true with that error (the same kind, reason and
// position), decided without holding the file.
bool VtXmlFindsUndecodable(int fd, VtXmlError& err);

// Whether the file read from fd (from its start, to its end; not closed) is
// one the parser refuses because its text ends inside an element, decided
// without a tree (xmlrecords.cpp): true, with the position in the decoded
// text the parser reports, only when that is certain; false when it is not
// (the file may be anything else).
bool VtXmlFindsUnclosed(int fd, long* pos);
