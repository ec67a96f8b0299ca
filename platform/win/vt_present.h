// vt_present.h - the presenter: what shows top-level surfaces and feeds input.
//
// The window manager paints every top-level window into its own vt::Surface
// and tells the presenter what changed. The default presenter is offscreen:
// it shows nothing and has no input source (tests inject input themselves and
// read surfaces or PNG files). An interactive presenter (SDL2 in the demo
// host) shows the surfaces and turns its events into VtInjectMouse and
// VtInjectKey calls from inside WaitForInput.
//
// Every call comes on the user-interface thread except Wake, which another
// thread may call after posting a message.
#pragma once

#include "windef.h"
#include "vt_surface.h"

namespace vt {

class Presenter {
public:
    virtual ~Presenter() = default;
    // The pixels of `dirty` (surface coordinates) in the top-level window's
    // surface changed. Called after each paint; batch presentation freely.
    virtual void SurfaceChanged(HWND top, const Surface& surface, const RECT& dirty) {
        (void)top, (void)surface, (void)dirty;
    }
    // Waits until input may have been injected, a Wake came or timeoutMs
    // passed (-1: no limit). Returns false when no input can ever come.
    virtual bool WaitForInput(int timeoutMs) {
        (void)timeoutMs;
        return false;
    }
    // Another thread posted a message: a waiting WaitForInput should return.
    virtual void Wake() {}
    // A top-level window was shown or hidden.
    virtual void TopLevelShown(HWND top, bool shown) { (void)top, (void)shown; }
    // A top-level window moved or changed size (window rectangle, screen
    // coordinates; the surface already has the new size).
    virtual void TopLevelMoved(HWND top, const RECT& rcWindow) { (void)top, (void)rcWindow; }
    // A top-level window is being destroyed; its surface goes with it.
    virtual void TopLevelDestroyed(HWND top) { (void)top; }
    // The cursor shape changed (a handle from LoadCursor, or null).
    virtual void CursorChanged(HCURSOR cursor) { (void)cursor; }
    // The mouse was captured (true) or released.
    virtual void CaptureChanged(HWND top, bool captured) { (void)top, (void)captured; }
};

// The presenter that shows nothing (the default).
VT_API Presenter* OffscreenPresenter();

}  // namespace vt

// Installs a presenter (null: the offscreen one). The presenter is not owned.
VT_API void VtSetPresenter(vt::Presenter* presenter);
VT_API vt::Presenter* VtGetPresenter();
