// Shared helpers of the window-manager tests: a message-sequence recorder,
// a test window class whose procedure can be steered per window, and a
// fixture that leaves no window or queued message behind.
#pragma once

#include <windows.h>
#include "vt_present.h"
#include "vt_surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wct {

struct Rec {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Records the messages that reach the watched windows, in delivery order.
class Recorder {
public:
    Recorder() { VtSetMessageHook(&Recorder::Hook, this); }
    ~Recorder() { VtSetMessageHook(nullptr, nullptr); }
    void Watch(HWND h, const char* name) {
        watched_.insert(h);
        names_[h] = name;
    }
    // Only these messages are kept (empty: all).
    void Only(std::set<UINT> msgs) { only_ = std::move(msgs); }
    void Clear() { log_.clear(); }
    const std::vector<Rec>& Log() const { return log_; }
    std::string Name(HWND h) const {
        auto it = names_.find(h);
        if (it != names_.end()) return it->second;
        char b[32];
        std::snprintf(b, sizeof b, "%p", (void*)h);
        return b;
    }
    std::string Dump(const std::vector<Rec>& v) const {
        std::string s;
        for (const Rec& r : v) {
            char b[96];
            std::snprintf(b, sizeof b, "  %s %s wp=%#lx\n", Name(r.hwnd).c_str(), MsgName(r.msg).c_str(),
                          (unsigned long)r.wp);
            s += b;
        }
        return s;
    }
    // Compares (window, message) pairs; prints both lists on a mismatch.
    void Expect(const std::vector<std::pair<HWND, UINT>>& want) const {
        std::vector<Rec> w;
        for (auto& p : want) w.push_back(Rec{p.first, p.second, 0, 0});
        bool same = w.size() == log_.size();
        for (size_t i = 0; same && i < w.size(); i++) same = w[i].hwnd == log_[i].hwnd && w[i].msg == log_[i].msg;
        EXPECT_TRUE(same) << "expected:\n" << Dump(w) << "received:\n" << Dump(log_);
    }
    static std::string MsgName(UINT m) {
        static const std::map<UINT, const char*> names = {
            {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
            {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
            {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"},
            {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
            {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
            {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
            {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"},
            {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCHITTEST, "WM_NCHITTEST"},
            {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_KEYDOWN, "WM_KEYDOWN"},
            {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"}, {WM_VSCROLL, "WM_VSCROLL"}, {WM_HSCROLL, "WM_HSCROLL"},
            {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
            {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
            {WM_CANCELMODE, "WM_CANCELMODE"}, {WM_USER, "WM_USER"}, {WM_USER + 1, "WM_USER+1"},
            {WM_USER + 2, "WM_USER+2"}, {WM_APP, "WM_APP"}, {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
            {WM_STYLECHANGING, "WM_STYLECHANGING"}, {WM_STYLECHANGED, "WM_STYLECHANGED"}};
        auto it = names.find(m);
        if (it != names.end()) return it->second;
        char b[16];
        std::snprintf(b, sizeof b, "%#x", m);
        return b;
    }

private:
    static void Hook(HWND h, UINT m, WPARAM wp, LPARAM lp, void* ctx) {
        auto* self = static_cast<Recorder*>(ctx);
        if (!self->watched_.count(h)) return;
        if (!self->only_.empty() && !self->only_.count(m)) return;
        self->log_.push_back(Rec{h, m, wp, lp});
    }
    std::set<HWND> watched_;
    std::map<HWND, std::string> names_;
    std::set<UINT> only_;
    std::vector<Rec> log_;
};

// Per-window behaviour of the test class: a handler that may answer a
// message (return true and set *result) before DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
std::map<HWND, Handler>& Handlers();
// A handler installed for the next window created (it applies from WM_NCCREATE on).
void SetNextHandler(Handler h);

// "VtTestWnd": CS_DBLCLKS, white background, arrow cursor.
const char* TestClass();
// "VtTestPlain": no background brush.
const char* PlainClass();

HWND Create(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, int id = 0, DWORD ex = 0,
            const char* cls = nullptr, const char* text = "");

// Paints a window's client area with one colour on every WM_PAINT.
Handler FillOnPaint(COLORREF color, std::vector<HWND>* paintOrder = nullptr);

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int Pump() { return VtPumpMessages(); }
};

inline uint32_t Px(COLORREF c) { return vt::PixelFromColor(c); }

}  // namespace wct
