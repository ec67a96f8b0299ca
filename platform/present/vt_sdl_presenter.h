// vt_sdl_presenter.h - the SDL2 presenter: shows the platform's top-level
// windows in real windows and feeds their input back as Win32 input.
//
// Each shown top-level window of the platform gets one SDL window of the same
// size at the same screen position, created when the window is first shown,
// hidden and shown with it, moved and sized with it and destroyed with it.
// What the platform paints into the window's surface is uploaded to an SDL
// texture (only the changed area) and presented when the message loop runs
// out of work, i.e. when GetMessage asks the presenter to wait.
//
// While waiting, SDL events become platform input (VtInjectMouse,
// VtInjectKey), queued the way Win32 queues hardware input, so GetMessage
// then routes them with hit testing, capture and focus:
//   mouse motion, left / right / middle buttons (an even click count is a
//   double click), the wheel (WHEEL_DELTA per notch), keys as Win32 virtual
//   keys, typed text as WM_CHAR bytes of code page 950 (a Big5 character is
//   a lead byte then a trail byte), and the close request of a window as
//   WM_CLOSE. Moves and resizes done by the desktop's window manager are
//   applied to the platform window.
//
// The platform's windows draw their own frame and caption, so SDL windows
// are borderless; where the platform says "caption" or "sizing border" the
// desktop's window manager is asked to move or size the window. Top-level
// popups without a caption (drop-down lists, menus, tips) become popup-menu
// windows that the window manager does not decorate or focus.
//
// Threading: everything runs on the user-interface thread except Wake, which
// any thread may call (it pushes an SDL user event), and a watchdog thread:
// when the message loop has not come back to WaitForInput for kBusyAfterMs
// (long work on the user-interface thread), it shows the busy cursor, which
// the next wait takes down again. The watchdog and the presenter's own SDL
// cursor and event calls hold m_busyMutex (an SDL mutex: recursive).
#pragma once

#include <vt_present.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt {

class SdlPresenter final : public Presenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Initialises SDL's video (the driver SDL picks, or SDL_VIDEODRIVER),
    // installs this presenter with VtSetPresenter and adopts the top-level
    // windows that are already visible. False (and Error()) when there is no
    // display to show windows on; SDL's offscreen and dummy drivers count as
    // a display only when SDL_VIDEODRIVER names them.
    bool Start();
    // Destroys every SDL window, puts the offscreen presenter back and shuts
    // SDL's video down. The destructor does this too.
    void Stop();
    const std::string& Error() const { return m_strError; }

    // Uploads and presents every changed window now.
    void Flush();
    // Turns every SDL event waiting in SDL's queue into platform input now
    // (what WaitForInput does once something has arrived). Returns the number
    // of events handled.
    int HandlePendingEvents();

    // The SDL window that shows a top-level window (null when none does).
    SDL_Window* WindowOf(HWND top) const;
    // The top-level window an SDL window ID shows (null when none).
    HWND TopLevelOf(uint32_t sdlWindowId) const;
    size_t WindowCount() const { return m_mapWindows.size(); }
    // How many times the busy cursor was put up because the message loop
    // stayed away from WaitForInput longer than kBusyAfterMs.
    int BusyCursorShows();
    bool BusyCursorShown();
    static const int kBusyAfterMs = 300;
    // What an SDL window shows right now, as surface pixels (0x00RRGGBB,
    // top row first), after uploading pending changes.
    bool ReadShownPixels(HWND top, std::vector<uint32_t>* pPixels, int* pWidth, int* pHeight);

    // Presenter
    void SurfaceChanged(HWND top, const Surface& surface, const RECT& dirty) override;
    bool WaitForInput(int timeoutMs) override;
    void Wake() override;
    void TopLevelShown(HWND top, bool shown) override;
    void TopLevelMoved(HWND top, const RECT& rcWindow) override;
    void TopLevelDestroyed(HWND top) override;
    void CursorChanged(HCURSOR cursor) override;
    void CaptureChanged(HWND top, bool captured) override;

private:
    // One SDL window, with its renderer and the texture that mirrors the
    // surface. Owned here; destroyed with the platform window.
    struct Shown {
        HWND top = nullptr;
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int texWidth = 0;
        int texHeight = 0;
        RECT dirty{0, 0, 0, 0};  // surface coordinates; empty: nothing to upload
        bool visible = false;
        bool popup = false;
    };

    Shown* Find(HWND top);
    Shown* FindById(uint32_t id);
    Shown* Create(HWND top);
    void Destroy(Shown& shown);
    void MarkAllDirty(Shown& shown);
    bool Upload(Shown& shown);
    void Present(Shown& shown);
    void HandleEvent(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void HandleKey(const SDL_KeyboardEvent& e);
    void HandleText(const char* pszUtf8);
    void InjectMouse(Shown& shown, UINT msg, int x, int y, WPARAM keys);
    static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data);

    bool m_bStarted = false;
    bool m_bOwnVideo = false;       // SDL_InitSubSystem was ours to undo
    uint32_t m_nWakeEvent = 0;      // the user event type that Wake pushes
    std::map<HWND, Shown> m_mapWindows;
    std::map<HCURSOR, SDL_SystemCursor> m_mapCursorShapes;
    std::map<SDL_SystemCursor, SDL_Cursor*> m_mapCursors;  // created on first use, owned
    bool m_bLastKeyTranslates = false;  // the last key down makes its own WM_CHAR
    // The busy watchdog (see Threading above).
    void Watch();
    void SetSdlCursor(HCURSOR cursor);
    static int WatchThread(void* pThis);
    SDL_mutex* m_busyMutex = nullptr;  // recursive
    SDL_Thread* m_busyWatchdog = nullptr;
    std::atomic<bool> m_bBusyQuit{false};
    std::atomic<bool> m_bLoopWaiting{true};  // inside WaitForInput
    uint64_t m_nLoopBusySinceMs = 0;  // when the loop last left WaitForInput
    bool m_bBusyShown = false;
    int m_nBusyShows = 0;
    HCURSOR m_hCursor = nullptr;     // what the program asked for last
    SDL_Cursor* m_pBusyCursor = nullptr;
    uint64_t m_nLastFlushMs = 0;
    std::string m_strError;
};

// The Win32 virtual-key code for an SDL key (0 for a key the platform does
// not know).
UINT VirtualKeyFromSdl(SDL_Keycode key);

}  // namespace vt
