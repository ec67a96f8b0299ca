// Shared pieces of the window-class tests: a top-level host window and a
// small message log.
#pragma once

#include <afxwin.h>
#include <vt_surface.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Gives the window tests a plain host window and an ordered record of calls. A test points the
// window's pLog at a log, and the window's pre-translation hook adds a line for each key press it
// is offered. The test then compares the lines. The window does not own the log, so the log must
// outlive its use.
struct MessageLog {
    std::vector<std::string> lines;
    // The attribute counts the hidden this as argument 1. Lines longer than 255 characters are
    // cut.
    void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char buf[256];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        lines.emplace_back(buf);
    }
    bool Has(const std::string& s) const {
        for (const auto& l : lines)
            if (l == s) return true;
        return false;
    }
    std::string Joined() const {
        std::string r;
        for (const auto& l : lines) r += l + "\n";
        return r;
    }
    void Clear() { lines.clear(); }
};

// A top-level window that records the pre-translation calls it sees.
class CHostFrame : public CWnd {
public:
    MessageLog* pLog = nullptr;
    BOOL bConsume = FALSE;
    BOOL CreateFrame(int cx = 640, int cy = 480) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, cx, cy,
                        nullptr, nullptr);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pLog && pMsg->message == WM_KEYDOWN) pLog->Add("frame.PreTranslate(%u)", (unsigned)pMsg->wParam);
        // The test alone decides whether the message stops here; CWnd is not asked.
        return bConsume;
    }
};
