// "SysAnimate32": plays an AVI clip of 8-bit frames from a program resource.
//
// Clips play on one player thread shared by all animation controls, so a clip keeps moving while the
// program's thread is busy and does not pump messages: the thread advances the frame and draws it
// straight into the window. With ACS_TIMER the control plays from WM_TIMER on its own thread
// instead. A frame number beyond the clip means its last frame; a range of one frame is a still
// picture.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "avi_clip.h"
#include "controls.h"
#include "controls_internal.h"
#include "draw.h"

namespace ctl {
namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT_PTR kTimerId = 1;

struct Anim {
    HWND hwnd = nullptr;
    std::mutex mu;  // guards what follows (window thread and player thread)
    std::shared_ptr<const avi::Clip> clip;
    int key = -1;  // palette index shown in the background colour (ACS_TRANSPARENT)
    int frame = -1;
    int from = 0, to = 0;
    int repeat = 0;  // plays left after the current one; -1 endless
    bool playing = false;
    Clock::time_point due{};
    // colours asked of the parent on the window's thread, used by the player thread too
    COLORREF back = 0;  // fill around the clip
    COLORREF key_colour = 0;
};

using AnimPtr = std::shared_ptr<Anim>;

class Registry {
public:
    AnimPtr Get(HWND h) {
        std::lock_guard<std::mutex> g(mu_);
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }
    AnimPtr Create(HWND h) {
        auto a = std::make_shared<Anim>();
        a->hwnd = h;
        std::lock_guard<std::mutex> g(mu_);
        map_[h] = a;
        return a;
    }
    void Erase(HWND h) {
        std::lock_guard<std::mutex> g(mu_);
        map_.erase(h);
    }

private:
    std::mutex mu_;
    std::unordered_map<HWND, AnimPtr> map_;
};

Registry& Anims() {
    static Registry& r = *new Registry();
    return r;
}

LONG St(HWND h) { return Style(h); }

// ---- drawing ----

// What one drawing needs, copied under the state's lock so that no window call runs while it is held.
struct Look {
    std::shared_ptr<const avi::Clip> clip;
    int frame = -1;
    int key = -1;
    COLORREF back = 0, key_colour = 0;
    HWND hwnd = nullptr;
};

Look LookOf(Anim& a) {
    std::lock_guard<std::mutex> g(a.mu);
    return Look{a.clip, a.frame, a.key, a.back, a.key_colour, a.hwnd};
}

// Draws the frame of a look (or the empty control) into a client area rc of the given style; only
// drawing calls, so that the player thread holds no window-system lock while it draws.
void DrawFrame(const RECT& rc, LONG style, const Look& k, HDC dc) {
    FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, k.back);
    if (!k.clip || k.frame < 0) return;
    const avi::Clip& c = *k.clip;
    const std::vector<uint8_t>& px = c.frames[size_t(k.frame)];
    std::vector<uint32_t> bits(px.size());
    uint32_t key_px = gdi::ColorToPixel(k.key_colour);
    bool transparent = (style & ACS_TRANSPARENT) && k.key >= 0;
    for (size_t i = 0; i < px.size(); ++i) bits[i] = (transparent && px[i] == k.key) ? key_px : c.palette[px[i]];
    int x = 0, y = 0;
    if (style & ACS_CENTER) {
        x = (rc.right - rc.left - c.width) / 2;
        y = (rc.bottom - rc.top - c.height) / 2;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = c.width;
    bmi.bmiHeader.biHeight = -c.height;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, x, y, DWORD(c.width), DWORD(c.height), 0, 0, 0, UINT(c.height), bits.data(), &bmi, DIB_RGB_COLORS);
}

// Ask the parent for the colours (window thread only).
void LearnColours(HWND hwnd, Anim& a, HDC dc) {
    HBRUSH br = ParentColor(hwnd, dc, WM_CTLCOLORSTATIC);
    LOGBRUSH lb{};
    COLORREF bk = GetBkColor(dc);
    COLORREF back = bk;
    if (br && GetObjectA(br, sizeof lb, &lb) == int(sizeof lb) && lb.lbStyle == BS_SOLID) back = lb.lbColor;
    std::lock_guard<std::mutex> g(a.mu);
    a.back = back;
    a.key_colour = bk;
}

void DrawFrame(HWND hwnd, const Look& k, HDC dc) { DrawFrame(ClientRect(hwnd), St(hwnd), k, dc); }

// Draw into the window now, from any thread: the window system presents it when the DC is released.
void Present(Anim& a) {
    Look k = LookOf(a);
    if (!k.hwnd || !IsWindow(k.hwnd) || !IsWindowVisible(k.hwnd)) return;
    RECT rc = ClientRect(k.hwnd);
    LONG style = St(k.hwnd);
    HDC dc = GetDC(k.hwnd);
    if (!dc) return;
    DrawFrame(rc, style, k, dc);
    ReleaseDC(k.hwnd, dc);
}

// ---- playing ----

// One step of a playing clip; false when it has stopped. a.mu must be held.
bool Step(Anim& a) {
    if (!a.playing || !a.clip) return false;
    if (a.frame < a.to) {
        ++a.frame;
    } else if (a.repeat != 0) {
        if (a.repeat > 0) --a.repeat;
        a.frame = a.from;
    } else {
        a.playing = false;
        return false;
    }
    if (a.frame >= a.to && a.repeat == 0) a.playing = false;  // the last frame of the last play
    return true;
}

std::chrono::microseconds Period(const Anim& a) {
    return std::chrono::microseconds(std::max<uint32_t>(a.clip ? a.clip->usec_per_frame : 100000u, 1000u));
}

void ThePlayerShutdown();

class Player {
public:
    void Add(const AnimPtr& a) {
        {
            std::lock_guard<std::mutex> g(mu_);
            playing_.insert(a);
            if (!started_) {
                started_ = true;
                std::thread t([this] { Run(); });
                thread_id_ = t.get_id();
                t.detach();
                // the thread must be gone before the program's statics (the window system's) are
                std::atexit([] { ThePlayerShutdown(); });
            }
        }
        cv_.notify_all();
    }
    void Remove(const AnimPtr& a) {
        std::lock_guard<std::mutex> g(mu_);
        playing_.erase(a);
    }
    void SetManual(bool m) {
        manual_ = m;
        cv_.notify_all();
    }
    bool Manual() const { return manual_; }
    // One frame for every playing clip, on the caller's thread.
    void StepAll() {
        std::vector<AnimPtr> all;
        {
            std::lock_guard<std::mutex> g(mu_);
            all.assign(playing_.begin(), playing_.end());
        }
        for (const AnimPtr& a : all) Advance(a);
    }
    // At exit: the thread finishes the frame it is drawing and then sleeps for good, so it never
    // touches the window system while the program's statics go away (it is not joined: what it
    // holds stays reachable until the process ends).
    void Shutdown() {
        std::unique_lock<std::mutex> lock(mu_);
        quit_ = true;
        cv_.notify_all();
        if (started_ && thread_id_ != std::this_thread::get_id())
            cv_.wait_for(lock, std::chrono::seconds(2), [this] { return parked_; });
    }

private:
    void Advance(const AnimPtr& a) {
        bool moved, still;
        {
            std::lock_guard<std::mutex> g(a->mu);
            moved = Step(*a);
            still = a->playing;
            a->due = Clock::now() + Period(*a);
        }
        if (!still) Remove(a);
        if (moved) Present(*a);
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mu_);
        while (!quit_) {
            if (manual_ || playing_.empty()) {
                cv_.wait(lock);
                continue;
            }
            Clock::time_point next = Clock::time_point::max();
            std::vector<AnimPtr> due;
            Clock::time_point now = Clock::now();
            for (const AnimPtr& a : playing_) {
                std::lock_guard<std::mutex> g(a->mu);
                if (a->due <= now)
                    due.push_back(a);
                else
                    next = std::min(next, a->due);
            }
            if (due.empty()) {
                cv_.wait_until(lock, next);
                continue;
            }
            lock.unlock();
            for (const AnimPtr& a : due) {
                if (quit_) break;
                Advance(a);
            }
            lock.lock();
        }
        parked_ = true;
        cv_.notify_all();
        cv_.wait(lock, [] { return false; });
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::set<AnimPtr> playing_;
    std::atomic<bool> manual_{false};
    std::atomic<bool> quit_{false};
    bool started_ = false;
    bool parked_ = false;
    std::thread::id thread_id_;
};

Player& ThePlayer() {
    static Player& p = *new Player();
    return p;
}

void ThePlayerShutdown() { ThePlayer().Shutdown(); }

void StopPlaying(HWND hwnd, const AnimPtr& a) {
    {
        std::lock_guard<std::mutex> g(a->mu);
        a->playing = false;
    }
    ThePlayer().Remove(a);
    if (St(hwnd) & ACS_TIMER) KillTimer(hwnd, kTimerId);
}

BOOL Open(HWND hwnd, const AnimPtr& a, HINSTANCE inst, LPCSTR name) {
    StopPlaying(hwnd, a);
    std::shared_ptr<avi::Clip> clip;
    if (name) {
        HRSRC res = FindResourceA(inst, name, "AVI");
        HGLOBAL mem = res ? LoadResource(inst, res) : nullptr;
        const void* bytes = mem ? LockResource(mem) : nullptr;
        DWORD size = res ? SizeofResource(inst, res) : 0;
        clip = std::make_shared<avi::Clip>();
        if (!bytes || !avi::ReadClip(bytes, size, *clip)) clip.reset();
    }
    {
        std::lock_guard<std::mutex> g(a->mu);
        a->clip = clip;
        a->frame = clip ? 0 : -1;
        a->key = clip && !clip->frames.empty() && !clip->frames[0].empty() ? clip->frames[0][0] : -1;
    }
    if (clip && !(St(hwnd) & ACS_CENTER)) SetWindowPos(hwnd, nullptr, 0, 0, clip->width, clip->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RepaintNow(hwnd);
    if (name && !clip) return FALSE;
    if (clip && (St(hwnd) & ACS_AUTOPLAY)) SendMessageA(hwnd, ACM_PLAY, WPARAM(-1), MAKELONG(0, 0xFFFF));
    return TRUE;
}

BOOL Play(HWND hwnd, const AnimPtr& a, int repeat, WORD from, WORD to) {
    bool moving;
    std::chrono::microseconds period{};
    {
        std::lock_guard<std::mutex> g(a->mu);
        if (!a->clip) return FALSE;
        int last = int(a->clip->frames.size()) - 1;
        int f = std::min<int>(from, last);
        int t = to == 0xFFFF ? last : std::min<int>(to, last);
        if (f > t) return FALSE;
        a->from = f;
        a->to = t;
        a->frame = f;
        // a single frame (also a range beyond the clip, clamped to its last frame) is a still picture
        moving = f < t;
        a->repeat = repeat < 0 ? -1 : std::max(0, repeat - 1);
        a->playing = moving;
        period = Period(*a);
        a->due = Clock::now() + period;
    }
    ThePlayer().Remove(a);
    if (St(hwnd) & ACS_TIMER) KillTimer(hwnd, kTimerId);
    RepaintNow(hwnd);
    if (!moving) return TRUE;
    NotifyParent(hwnd, ACN_START);
    if (St(hwnd) & ACS_TIMER)
        SetTimer(hwnd, kTimerId, UINT(std::max<long long>(1, period.count() / 1000)), nullptr);
    else
        ThePlayer().Add(a);
    return TRUE;
}

LRESULT Handle(HWND hwnd, const AnimPtr& a, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) {
            LearnColours(hwnd, *a, dc);
            DrawFrame(hwnd, LookOf(*a), dc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(wp);
        LearnColours(hwnd, *a, dc);
        DrawFrame(hwnd, LookOf(*a), dc);
        return 0;
    }
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_TIMER:
        if (wp == kTimerId) {
            bool moved, still;
            {
                std::lock_guard<std::mutex> g(a->mu);
                moved = Step(*a);
                still = a->playing;
            }
            if (!still) KillTimer(hwnd, kTimerId);
            if (moved) RepaintNow(hwnd);
            return 0;
        }
        break;
    case ACM_OPENA:
        return Open(hwnd, a, reinterpret_cast<HINSTANCE>(wp), reinterpret_cast<LPCSTR>(lp));
    case ACM_PLAY:
        return Play(hwnd, a, int(wp), LOWORD(lp), HIWORD(lp));
    case ACM_STOP: {
        bool was;
        {
            std::lock_guard<std::mutex> g(a->mu);
            was = a->playing;
        }
        StopPlaying(hwnd, a);
        if (was) NotifyParent(hwnd, ACN_STOP);
        return TRUE;
    }
    case ACM_ISPLAYING: {
        std::lock_guard<std::mutex> g(a->mu);
        return a->playing;
    }
    case WM_DESTROY:
        StopPlaying(hwnd, a);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    AnimPtr a = Anims().Get(hwnd);
    if (msg == WM_NCCREATE && !a) a = Anims().Create(hwnd);
    if (!a) return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT r = Handle(hwnd, a, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        StopPlaying(hwnd, a);
        {
            std::lock_guard<std::mutex> g(a->mu);
            a->hwnd = nullptr;
            a->clip.reset();
        }
        Anims().Erase(hwnd);
    }
    return r;
}

}  // namespace ctl

namespace controls {

void SetManualAnimationStepping(bool manual) { ctl::ThePlayer().SetManual(manual); }
void AdvanceAnimations() { ctl::ThePlayer().StepAll(); }
int AnimationFrame(HWND animation) {
    ctl::AnimPtr a = ctl::Anims().Get(animation);
    if (!a) return -1;
    std::lock_guard<std::mutex> g(a->mu);
    return a->clip ? a->frame : -1;
}

}  // namespace controls
