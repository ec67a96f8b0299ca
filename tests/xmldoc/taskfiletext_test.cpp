// The task file text builder against the conversions it stands in for: every
// value it puts in must be the bytes of GetXmlAttrText, every time the text
// of CTime::Format, so that both file formats stay byte for byte the same.
#include "stdafx.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TaskFileNodes.h"

#include <objbase.h>

#include "TraderZone.h"
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Attr(const CString& str)
{
    CTaskFileText text;
    text.AppendAttr(str);
    return text.GetBytes();
}

TEST(TaskFileText, ValuesAreTheBytesOfGetXmlAttrText)
{
    const char* const aValues[] = {
        "", "plain ASCII 123", "成交價 >= 600.5", "許功蓋", "a&b<c>d\"e'f", "line\nbreak\r\ttab", "\x01\x1f",
        "\x7f\x80\xff", "lone lead \xa4", "\xa4", "bad pair \x81\x30 next", "\xa4&amp;", "\xa4\x40\xa4", "\xf9\xfe\xc6\xa1",
    };
    for (const char* psz : aValues)
        EXPECT_EQ(Attr(psz), std::string((LPCTSTR)GetXmlAttrText(psz))) << psz;

    // Random bytes, weighted towards lead bytes and the escaped characters.
    std::mt19937 rng(11);
    const unsigned char aPool[] = { 'a', ' ', '&', '<', '\'', '\n', 0x01, 0x81, 0xa4, 0xfe, 0x40, 0x7e, 0xa1, 0x5c, 0x80 };
    for (int n = 0; n < 20000; n++)
    {
        std::string str;
        int nLen = (int)(rng() % 12);
        for (int i = 0; i < nLen; i++)
            str += (char)(rng() % 3 == 0 ? (unsigned char)(rng() % 255 + 1) : aPool[rng() % sizeof(aPool)]);
        CString strValue(str.c_str());
        ASSERT_EQ(Attr(strValue), std::string((LPCTSTR)GetXmlAttrText(strValue))) << n;
    }
}

// A value through a memo is what it is without one, also its flag, for a
// buffer seen again, buffers taking turns in more than the memo's slots, and
// values that do not read back, the empty one and one longer than a chunk.
TEST(TaskFileText, AValueThroughAMemoIsTheSameText)
{
    struct CCollect : public CTaskFileTextSink
    {
        std::string strBytes;
        void OnText(const char* p, size_t n) override { strBytes.append(p, n); }
    };
    const CString aValues[] = {
        "已完成", "a&b<c>", "", "\x01ctl", "\x7f odd", CString('z', CTaskFileText::TEXT_CHUNK + 9), "\xa4\x40\xa4", "s=1;q='A'",
    };
    CCollect plainSink;
    CCollect memoSink;
    CTaskFileText plain(&plainSink);
    CTaskFileText memo(&memoSink);
    CTaskFileAttrMemo fieldMemo;
    const size_t nValues = sizeof(aValues) / sizeof(aValues[0]);
    for (size_t i = 0; i < 3000; i++)
    {
        // Runs of one buffer, then turns over all of them.
        const CString& strValue = aValues[i < 1000 ? i / 125 : i % nValues];
        plain.Append("<v='");
        memo.Append("<v='");
        ASSERT_EQ(memo.AppendAttr(strValue, fieldMemo), plain.AppendAttr(strValue)) << i;
        plain.Append("' />\n");
        memo.Append("' />\n");
    }
    plain.Flush();
    memo.Flush();
    EXPECT_EQ(memoSink.strBytes.size(), plainSink.strBytes.size());
    EXPECT_TRUE(memoSink.strBytes == plainSink.strBytes);
}

TEST(TaskFileText, TimesAreTheTextsOfCTimeFormat)
{
    const char* const aZones[] = { "Asia/Taipei", "America/New_York", "Australia/Lord_Howe", "UTC" };
    for (const char* pszZone : aZones)
    {
        ::setenv("TZ", pszZone, 1);
        ::tzset();
        std::mt19937 rng(3);
        __time32_t t = 1700000000;
        for (int n = 0; n < 20000; n++)
        {
            // Steps of seconds to weeks, and a few wild values.
            t += (__time32_t)(rng() % (n % 50 == 0 ? 3000000 : 400));
            if (t > 2100000000)
                t = 1700000000;
            __time32_t tTest = n % 997 == 0 ? (__time32_t)(rng() % 2100000000u) : t;
            // A record line's two times: a second one that moves at its own
            // pace, hours away.
            __time32_t tOther = tTest - 7200 - (__time32_t)(n % 3000);
            CTaskFileText text;
            text.AppendLocalTime(tTest, TRUE);
            text.AppendLocalTime(tOther, TRUE);
            ASSERT_EQ(text.GetBytes(), std::string((LPCTSTR)CTime(tTest).Format("%Y%m%d-%H%M%S")) +
                                           std::string((LPCTSTR)CTime(tOther).Format("%Y%m%d-%H%M%S")))
                << pszZone << " " << tTest;
            CString strDay = CTime(tTest).Format("%Y%m%d");
            ASSERT_TRUE(IsLocalDay(tTest, strDay));
            ASSERT_FALSE(IsLocalDay(tTest + 2 * 86400, strDay));
        }
    }
    UseTraderZone();
}

TEST(TaskFileText, NumbersAndTheDocumentAsFormatWritesThem)
{
    const int aValues[] = { 0, 7, -1, 2147483647, -2147483647 - 1, 1797905700 };
    for (int n : aValues)
    {
        CTaskFileText text;
        text.AppendInt(n);
        CString str;
        str.Format("%d", n);
        EXPECT_EQ(text.GetBytes(), std::string((LPCTSTR)str));
    }
    CTaskFileText lines;
    lines.AppendDocumentHead("20261222-101500", "20261222");
    lines.Append("<TaskRecord />\n");
    lines.AppendDocumentTail();
    CString strExpected;
    strExpected.Format("<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='%s'>\n<Data SaveDate='%s'>\n%s</Data>\n</Result>",
                       "20261222-101500", "20261222", "<TaskRecord />\n");
    EXPECT_EQ(lines.GetBytes(), std::string((LPCTSTR)strExpected));
}

// The text grows from its first small buffer in place; the string handed
// over keeps its text when more is appended afterwards.
TEST(TaskFileText, GrowsAndHandsOverItsText)
{
    const char* const aValues[] = { "成交價 >= 600.5", "a&b<c>d\"e'f", "許功蓋", "line\nbreak", "\xa4" };
    CTaskFileText text;
    std::string strExpected;
    for (int i = 0; i < 5000; i++)
    {
        text.Append("<TaskRecord strRuleID='");
        text.AppendAttr(aValues[i % 5]);
        text.Append("' />\n");
        strExpected += "<TaskRecord strRuleID='" + std::string((LPCTSTR)GetXmlAttrText(aValues[i % 5])) + "' />\n";
    }
    CString strText = text.GetText();
    EXPECT_EQ(std::string((LPCTSTR)strText, (size_t)strText.GetLength()), strExpected);
    text.AppendDocumentTail();
    EXPECT_EQ(text.GetBytes(), strExpected + "</Data>\n</Result>");
    EXPECT_EQ(std::string((LPCTSTR)strText, (size_t)strText.GetLength()), strExpected);
}

// With a sink the text goes out in chunks as it is built: the bytes in
// order are those of the same text built whole, also around values larger
// than a chunk; the chunks stay near TEXT_CHUNK (one that holds a larger
// value ends with it).
TEST(TaskFileText, ASinkGetsTheWholeTextInChunks)
{
    struct CCollect : public CTaskFileTextSink
    {
        std::string strBytes;
        std::vector<size_t> aryChunks;
        void OnText(const char* p, size_t n) override
        {
            strBytes.append(p, n);
            aryChunks.push_back(n);
        }
    };
    const std::string strLarge(CTaskFileText::TEXT_CHUNK * 2 + 17, 'x');
    const char* const aValues[] = { "成交價 >= 600.5", "a&b<c>d\"e'f", "", strLarge.c_str(), "\xa4" };
    CCollect sink;
    CTaskFileText streamed(&sink);
    CTaskFileText whole;
    for (CTaskFileText* pText : { &streamed, &whole })
    {
        pText->AppendDocumentHead("20261222-101500", "20261222");
        for (int i = 0; i < 200000; i++)
        {
            pText->Append("<TaskRecord strRuleID='");
            pText->AppendAttr(aValues[i % 5 == 3 && i % 50000 != 3 ? 0 : i % 5]);
            pText->Append("' nStatus='");
            pText->AppendInt(i);
            pText->Append("' />\n");
        }
        pText->AppendDocumentTail();
    }
    streamed.Flush();
    EXPECT_EQ(sink.strBytes, whole.GetBytes());
    EXPECT_GT(sink.aryChunks.size(), sink.strBytes.size() / CTaskFileText::TEXT_CHUNK / 2);
    size_t nLargest = 0;
    for (size_t n : sink.aryChunks)
        nLargest = std::max(nLargest, n);
    EXPECT_LE(nLargest, strLarge.size() + CTaskFileText::TEXT_CHUNK);
    EXPECT_EQ(streamed.GetLength(), 0u);
}

// A document of the template whose values hold every byte and every pair of
// bytes reads, record for record: a save counts on it when it remembers the
// file it wrote as one that reads (RememberWrittenTaskFile).
TEST(TaskFileText, EveryValueReads)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    CTaskFileText text;
    text.AppendDocumentHead("20261222-101500", "20261222");
    int nRecords = 0;
    auto fnLine = [&](const std::string& strValue) {
        text.Append("<TaskRecord strRuleID='");
        text.AppendAttr(CString(strValue.data(), (int)strValue.size()));
        text.Append("' strRawRuleData='");
        text.AppendAttr(CString(strValue.data(), (int)strValue.size()));
        text.Append("' />\n");
        nRecords++;
    };
    for (int c = 1; c < 256; c++)
        fnLine(std::string(1, (char)c) + "a");
    for (int nLead = 0x80; nLead < 256; nLead++)
    {
        std::string str;
        for (int nTrail = 1; nTrail < 256; nTrail++)
        {
            str += (char)nLead;
            str += (char)nTrail;
        }
        fnLine(str);
        fnLine(str.substr(0, 1));  // a lead byte at the end
    }
    text.AppendDocumentTail();
    char szPath[] = "/tmp/vt_taskfiletext_XXXXXX";
    int fd = mkstemp(szPath);
    ASSERT_GE(fd, 0);
    std::string strBytes = text.GetBytes();
    ASSERT_EQ(write(fd, strBytes.data(), strBytes.size()), (ssize_t)strBytes.size());
    close(fd);
    {
        CTaskFileNodes nodes;
        EXPECT_EQ(nodes.Open(szPath), TASKFILE_OK);
        EXPECT_EQ(nodes.GetCount(), nRecords);
    }
    unlink(szPath);
    CoUninitialize();
}

}  // namespace
