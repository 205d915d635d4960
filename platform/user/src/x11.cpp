// The X11 backend: one X window of the screen's size shows the composed screen; its mouse and
// keyboard input become the window system's input, its close request closes the active window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "cp936.h"
#include "internal.h"

namespace usr {

namespace {

// X11 is the Backend built by MakeX11Backend, which calls Open first; Present, Changed, Poll and
// Snapshot all use the display, window and image that Open creates.
class X11 : public Backend {
public:
    bool Open() {
        // XInitThreads must come before any other Xlib call so the one connection can be used from
        // several threads; Put, Poll and Snapshot also serialize their own Xlib use through mu_.
        XInitThreads();
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return false;
        int scr = DefaultScreen(dpy_);
        Visual* vis = DefaultVisual(dpy_, scr);
        int depth = DefaultDepth(dpy_, scr);
        // Only a visual of depth 24 or more with red, green and blue in bytes 2, 1 and 0 is
        // accepted, so Put can copy the composed 32-bit pixels into buf_ unchanged.
        if (depth < 24 || vis->red_mask != 0xFF0000 || vis->green_mask != 0xFF00 || vis->blue_mask != 0xFF) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return false;
        }
        w_ = ScreenW(), h_ = ScreenH();
        win_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, scr), 0, 0, unsigned(w_), unsigned(h_), 0, 0, 0);
        XSelectInput(dpy_, win_, ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                     KeyReleaseMask | StructureNotifyMask);
        XStoreName(dpy_, win_, "screen");
        // With WM_DELETE_WINDOW set, the window manager sends a ClientMessage on close, which
        // Handle turns into SC_CLOSE for the active window.
        wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy_, win_, &wm_delete_, 1);
        // Equal minimum and maximum size hints ask the window manager to keep the window at
        // exactly the screen's size, the only size Put draws.
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = w_;
        hints.min_height = hints.max_height = h_;
        XSetWMNormalHints(dpy_, win_, &hints);
        XMapWindow(dpy_, win_);
        gc_ = XCreateGC(dpy_, win_, 0, nullptr);
        // buf_ holds one 32-bit pixel per screen point (640x480 gives 307200 entries) and is
        // img_'s pixel data, so it must never be resized or img_ would point at freed memory.
        buf_.resize(size_t(w_) * size_t(h_));
        // A bitmap pad of 32 and w_*4 bytes per line match buf_'s tightly packed rows.
        img_ = XCreateImage(dpy_, vis, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(buf_.data()), unsigned(w_),
                            unsigned(h_), 32, w_ * 4);
        XFlush(dpy_);
        // Only a null image is reported as failure here; MakeX11Backend then deletes the object.
        return img_ != nullptr;
    }
    void Present(Window*, const RECT*) override { Put(); }
    void Changed(Window*) override { Put(); }

    // With wait set and nothing queued, select blocks on the connection socket for up to
    // timeout_ms (1500 gives 1 s and 500000 us), then every pending event is drained. mu_ is
    // released around select and Handle because Handle may call Put, which takes mu_ itself.
    // Returns true if any event became input or a close request.
    bool Poll(bool wait, int timeout_ms) override {
        bool got = false;
        std::unique_lock<std::mutex> g(mu_);
        if (wait && !XPending(dpy_)) {
            int fd = ConnectionNumber(dpy_);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
            g.unlock();
            select(fd + 1, &set, nullptr, nullptr, &tv);
            g.lock();
        }
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            g.unlock();
            got |= Handle(ev);
            g.lock();
        }
        return got;
    }

    bool Snapshot(const std::string& path) {
        std::lock_guard<std::mutex> g(mu_);
        // Reads back what the server holds for the window rather than buf_; the 0xFFFFFF mask
        // keeps the three colour bytes and drops the top byte.
        XImage* im = XGetImage(dpy_, win_, 0, 0, unsigned(w_), unsigned(h_), AllPlanes, ZPixmap);
        if (!im) return false;
        gdi::Surface s(w_, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) s.at(x, y) = uint32_t(XGetPixel(im, x, y)) & 0xFFFFFF;
        XDestroyImage(im);
        return gdi::SavePng(s, path);
    }

private:
    void Put() {
        // The screen is composed before the lock is taken; a surface of any other size is dropped,
        // since buf_ holds exactly w_*h_ pixels and the memcpy would run past it.
        gdi::Surface s = ComposeScreen();
        std::lock_guard<std::mutex> g(mu_);
        if (s.width != w_ || s.height != h_) return;
        memcpy(buf_.data(), s.pixels.data(), buf_.size() * 4);
        XPutImage(dpy_, win_, gc_, img_, 0, 0, 0, 0, unsigned(w_), unsigned(h_));
        XFlush(dpy_);
    }

    // Letters of either case map to the upper-case letter, so XK_c gives 'C'; digits map to
    // '0'..'9' and F1..F12 by offset. Unknown keys give 0, and Handle then posts no key message
    // for them.
    static UINT KeyToVk(KeySym k) {
        if (k >= XK_a && k <= XK_z) return UINT('A' + (k - XK_a));
        if (k >= XK_A && k <= XK_Z) return UINT('A' + (k - XK_A));
        if (k >= XK_0 && k <= XK_9) return UINT('0' + (k - XK_0));
        if (k >= XK_F1 && k <= XK_F12) return UINT(VK_F1 + (k - XK_F1));
        switch (k) {
        case XK_Return: case XK_KP_Enter: return VK_RETURN;
        case XK_Escape: return VK_ESCAPE;
        case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
        case XK_BackSpace: return VK_BACK;
        case XK_space: return VK_SPACE;
        case XK_Left: return VK_LEFT;
        case XK_Right: return VK_RIGHT;
        case XK_Up: return VK_UP;
        case XK_Down: return VK_DOWN;
        case XK_Home: return VK_HOME;
        case XK_End: return VK_END;
        case XK_Page_Up: return VK_PRIOR;
        case XK_Page_Down: return VK_NEXT;
        case XK_Delete: return VK_DELETE;
        case XK_Insert: return VK_INSERT;
        case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
        case XK_Control_L: case XK_Control_R: return VK_CONTROL;
        case XK_Alt_L: case XK_Alt_R: return VK_MENU;
        default: return 0;
        }
    }

    bool Handle(XEvent& ev) {
        Queue* q = CurrentQueue();
        switch (ev.type) {
        case Expose:
            // A count of 0 marks the last Expose of a series, so the whole image is put once per
            // series instead of once per exposed rectangle.
            if (ev.xexpose.count == 0) Put();
            return false;
        case ButtonPress:
        case ButtonRelease: {
            // Only buttons 1 and 3 become left and right messages; other buttons, such as the
            // middle one, are ignored.
            if (ev.xbutton.button != Button1 && ev.xbutton.button != Button3) return false;
            bool down = ev.type == ButtonPress;
            bool left = ev.xbutton.button == Button1;
            InputEvent ie{UINT(left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)), 0,
                          POINT{ev.xbutton.x, ev.xbutton.y}, (ev.xbutton.state & ShiftMask) != 0,
                          (ev.xbutton.state & ControlMask) != 0, false};
            // A left press within 500 ms and under 4 pixels in each direction of the previous left
            // press sets wp to 2. For example, a press at (10,10) followed by one at (12,13) 300
            // ms later. Every left press becomes the new reference, so a third quick press also
            // counts.
            if (down && left) {
                auto now = std::chrono::steady_clock::now();
                if (now - last_click_ < std::chrono::milliseconds(500) && std::abs(ev.xbutton.x - last_x_) < 4 &&
                    std::abs(ev.xbutton.y - last_y_) < 4)
                    ie.wp = 2;
                last_click_ = now;
                last_x_ = ev.xbutton.x, last_y_ = ev.xbutton.y;
            }
            InputToQueue(q, ie);
            return true;
        }
        case MotionNotify:
            InputToQueue(q, InputEvent{WM_MOUSEMOVE, 0, POINT{ev.xmotion.x, ev.xmotion.y}});
            return true;
        case KeyPress:
        case KeyRelease: {
            char text[32];
            KeySym sym = 0;
            int n = XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
            bool shift = ev.xkey.state & ShiftMask, ctrl = ev.xkey.state & ControlMask, alt = ev.xkey.state & Mod1Mask;
            UINT vk = KeyToVk(sym);
            // For these keys only the key message is posted and no WM_CHAR is made from the text
            // below; a shifted digit such as '!' is not in the set and still yields WM_CHAR.
            bool translated = vk && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9' && !shift) || vk == VK_SPACE ||
                                     vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE);
            if (vk) InputToQueue(q, InputEvent{UINT(ev.type == KeyPress ? WM_KEYDOWN : WM_KEYUP), vk, {}, shift, ctrl, alt});
            // Characters come only from presses without Ctrl or Alt, and only printable ASCII 0x20
            // to 0x7E, so '+' gives one WM_CHAR of 0x2B.
            if (ev.type == KeyPress && !translated && n > 0 && !ctrl && !alt) {
                std::string latin(text, size_t(n));
                for (unsigned char c : latin)
                    if (c >= 0x20 && c < 0x7F) InputToQueue(q, InputEvent{WM_CHAR, WPARAM(c)});
            }
            return true;
        }
        case ClientMessage:
            // A close request goes to the active window as SC_CLOSE; if no window is active it is
            // consumed without effect.
            if (Atom(ev.xclient.data.l[0]) == wm_delete_) {
                HWND a = GetActiveWindow();
                if (a) PostMessageA(a, WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
            }
            return false;
        default: return false;
        }
    }

    Display* dpy_ = nullptr;
    ::Window win_ = 0;
    GC gc_{};
    XImage* img_ = nullptr;
    Atom wm_delete_ = 0;
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> buf_;
    std::mutex mu_;
    std::chrono::steady_clock::time_point last_click_{};
    // Starting far off-screen and at the clock's epoch, these keep the first left press from
    // counting as a double click.
    int last_x_ = -100, last_y_ = -100;
};

// Set only after Open succeeds; X11Snapshot returns false while it is null.
X11* g_x11 = nullptr;

}  // namespace

Backend* MakeX11Backend() {
    auto* x = new X11();
    if (!x->Open()) {
        delete x;
        return nullptr;
    }
    g_x11 = x;
    return x;
}

bool X11Snapshot(const std::string& path) { return g_x11 && g_x11->Snapshot(path); }

}  // namespace usr
