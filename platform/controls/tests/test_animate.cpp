// The animation control: clips from resources drawn pixel for pixel, played on its own thread while
// the program's thread is blocked, clamped frame numbers, closing.
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "avi_clip.h"
#include "fixture.h"
#include "resources.h"

namespace {

// Colours are 0x00RRGGBB; Ref turns them into COLORREF values.
constexpr uint32_t kKey = 0x00FF00, kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A clip of 8 x 4 frames: the top-left pixel is the key colour; frame f has column f+1 red.
avi::Clip SmallClip(int frames, uint32_t usec) {
    // Palette index 0 is the key, 1 red, 2 blue, 3 white. Each frame is blue with the key at pixel
    // 0 and white at pixel 31. Frame 2, for example, has red at indices 3, 11, 19 and 27. The red
    // column stays inside the 8-pixel width only for up to 7 frames.
    avi::Clip c;
    c.width = 8;
    c.height = 4;
    c.usec_per_frame = usec;
    c.palette = {kKey, kRed, kBlue, kWhite};
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> px(32, 2);
        px[0] = 0;
        for (int y = 0; y < 4; ++y) px[size_t(y) * 8 + 1 + f] = 1;
        px[31] = 3;
        c.frames.push_back(px);
    }
    return c;
}

// Resources live as long as the program: each id is registered once.
void Register(int id, const std::vector<uint8_t>& bytes) {
    // The bytes are kept in a static map because the registration holds on to their address. A
    // repeated id keeps its first bytes, even when different bytes are passed.
    static std::map<int, std::vector<uint8_t>> kept;
    if (kept.count(id)) return;
    const std::vector<uint8_t>& b = kept[id] = bytes;
    kernel::register_resource("AVI", id, b.data(), b.size());
}

// For example, 0xFF0000 becomes RGB(255,0,0).
COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

class AnimateTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Clip 901 has 4 frames of 20 ms each. Resource 902 is a RIFF header of type AVI with
        // nothing after it.
        Register(901, avi::WriteClip(SmallClip(4, 20000)));
        std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
        Register(902, junk);
    }
    void TearDown() override {
        // Manual stepping and the virtual clock are switched off before the base teardown, so
        // later tests play on real time again.
        controls::SetManualAnimationStepping(false);
        user_testing::UseVirtualClock(false);
        ControlsTest::TearDown();
    }
    HWND Anim(DWORD style, int w = 40, int h = 20) {
        return Make(ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, w, h, 1004);
    }
    BOOL Open(HWND a, int id) { return BOOL(SendMessageA(a, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(id)))); }
    // wParam is the repeat count, with -1 meaning endless; the low word of lParam is the first
    // frame and the high word the last.
    BOOL Play(HWND a, int repeat, int from, int to) {
        return BOOL(SendMessageA(a, ACM_PLAY, WPARAM(repeat), MAKELPARAM(from, to)));
    }
};

}  // namespace

TEST_F(AnimateTest, CentredTransparentFrameIsDrawnPixelForPixel) {
    // The key pixels of the clip should show this brush colour.
    AnswerColour(WM_CTLCOLORSTATIC, RGB(10, 20, 30), RGB(0, 0, 0));
    HWND a = Anim(ACS_CENTER | ACS_TRANSPARENT);
    ASSERT_TRUE(Open(a, 901));
    avi::Clip clip = SmallClip(4, 20000);
    // the 8 x 4 clip sits in the middle of 40 x 20: at (16, 8)
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            COLORREF want = RGB(10, 20, 30);
            // The clip is centred: (40-8)/2 = 16 across and (20-4)/2 = 8 down.
            if (x >= 16 && x < 24 && y >= 8 && y < 12) {
                uint8_t i = clip.frames[0][size_t(y - 8) * 8 + (x - 16)];
                if (i != 0) want = Ref(clip.palette[i]);  // key pixels show the parent's colour
            }
            ASSERT_EQ(Pixel(a, x, y), want) << x << "," << y;
        }
    HWND opaque = Make(ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_CENTER, 100, 10, 40, 20, 1005);
    ASSERT_TRUE(Open(opaque, 901));
    // Here the key pixel is drawn in the key colour itself.
    EXPECT_EQ(Pixel(opaque, 16, 8), Ref(kKey)) << "without ACS_TRANSPARENT the key colour shows";
    // without ACS_CENTER the control takes the clip's size
    HWND sized = Make(ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE, 200, 10, 100, 100, 1006);
    ASSERT_TRUE(Open(sized, 901));
    RECT rc;
    GetClientRect(sized, &rc);
    EXPECT_EQ(rc.right, 8);
    EXPECT_EQ(rc.bottom, 4);
}

TEST_F(AnimateTest, PlaysWhileTheProgramsThreadIsBlocked) {
    HWND a = Anim(ACS_CENTER | ACS_TRANSPARENT);
    ASSERT_TRUE(Open(a, 901));
    EXPECT_EQ(controls::AnimationFrame(a), 0);
    // Frame 0 has column 1 red, which in client coordinates is (16+1, 8+1).
    EXPECT_EQ(Pixel(a, 17, 9), Ref(kRed));  // frame 0: column 1 red
    ASSERT_TRUE(Play(a, -1, 0, 0xFFFF));
    EXPECT_TRUE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
    // this thread now sleeps without pumping messages; the frames must move anyway
    bool moved = false, drawn = false;
    // The loop waits up to about 3 seconds (300 × 10 ms) for the frame to change and to be drawn.
    for (int i = 0; i < 300 && !(moved && drawn); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        moved = moved || controls::AnimationFrame(a) != 0;
        drawn = drawn || Pixel(a, 17, 9) != Ref(kRed);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(drawn) << "the new frame reaches the window";
    EXPECT_TRUE(SendMessageA(a, ACM_STOP, 0, 0));
    EXPECT_FALSE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
    int stopped_at = controls::AnimationFrame(a);
    // 60 ms is three frames of the clip, so a frame still unchanged after it shows that playing
    // stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(controls::AnimationFrame(a), stopped_at);
    // destroying a playing control is harmless
    ASSERT_TRUE(Play(a, -1, 0, 0xFFFF));
    DestroyWindow(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Once the window is destroyed, the frame query answers -1.
    EXPECT_EQ(controls::AnimationFrame(a), -1);
}

TEST_F(AnimateTest, RepeatsAndFramesBeyondTheClip) {
    // With manual stepping, frames move only on AdvanceAnimations.
    controls::SetManualAnimationStepping(true);
    HWND a = Anim(ACS_CENTER);
    ASSERT_TRUE(Open(a, 901));
    // one play of frames 1..3, then it stops on the last
    ASSERT_TRUE(Play(a, 1, 1, 3));
    EXPECT_EQ(controls::AnimationFrame(a), 1);
    controls::AdvanceAnimations();
    controls::AdvanceAnimations();
    EXPECT_EQ(controls::AnimationFrame(a), 3);
    EXPECT_FALSE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
    controls::AdvanceAnimations();
    EXPECT_EQ(controls::AnimationFrame(a), 3);
    // two plays of 0..1
    ASSERT_TRUE(Play(a, 2, 0, 1));
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        controls::AdvanceAnimations();
        seen.push_back(controls::AnimationFrame(a));
    }
    // The play starts at frame 0. The advances give 1, then 0 for the second play, then 1, where
    // it stops on the last frame.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 1}));
    // frame 1000 of a 4-frame clip: the last frame, standing still
    ASSERT_TRUE(Play(a, 0, 1000, 1000));
    EXPECT_EQ(controls::AnimationFrame(a), 3);
    EXPECT_FALSE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
    // Frame 3's red column is column 4, at x = 16 + 4.
    EXPECT_EQ(Pixel(a, 16 + 4, 9), Ref(kRed)) << "frame 3 shows column 4 red";
    // endless play to 0xFFFF wraps from the last frame to the first
    ASSERT_TRUE(Play(a, -1, 0, 0xFFFF));
    // Four steps go 0→1→2→3 and wrap back to 0.
    for (int i = 0; i < 4; ++i) controls::AdvanceAnimations();
    EXPECT_EQ(controls::AnimationFrame(a), 0);
    EXPECT_TRUE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
}

TEST_F(AnimateTest, ClosingEmptiesTheControlAndBadClipsDoNotOpen) {
    AnswerColour(WM_CTLCOLORSTATIC, RGB(1, 2, 3), RGB(0, 0, 0));
    HWND a = Anim(ACS_CENTER | ACS_TRANSPARENT);
    ASSERT_TRUE(Open(a, 901));
    ASSERT_TRUE(Play(a, -1, 0, 0xFFFF));
    // An lParam of 0 names no clip, which closes the control.
    EXPECT_TRUE(SendMessageA(a, ACM_OPENA, 0, 0)) << "no clip: close";
    EXPECT_EQ(controls::AnimationFrame(a), -1);
    EXPECT_FALSE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
    // A right edge of 0 means no pixel differs from the parent's brush.
    EXPECT_EQ(InkBox(a, RGB(1, 2, 3)).right, 0) << "nothing but background";
    EXPECT_FALSE(Play(a, -1, 0, 0xFFFF));
    // 903 was never registered; 902 is only a header.
    EXPECT_FALSE(Open(a, 903)) << "no such resource";
    EXPECT_FALSE(Open(a, 902)) << "not a clip";
    EXPECT_EQ(controls::AnimationFrame(a), -1);
}

#ifdef CONTROLS_COPY_AVI
TEST_F(AnimateTest, ProjectCopyClipPlays) {
    std::ifstream f(CONTROLS_COPY_AVI, std::ios::binary);
    ASSERT_TRUE(f);
    Register(131, std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    controls::SetManualAnimationStepping(true);
    // Resource 131 is read from the file the macro names. Reaching frame 8 requires a clip of more
    // than 8 frames.
    HWND a = Anim(ACS_CENTER | ACS_TRANSPARENT, 277, 34);
    ASSERT_TRUE(Open(a, 131));
    ASSERT_TRUE(Play(a, -1, 0, 0xFFFF));
    Snapshot(parent, "copy_clip_frame0");
    for (int i = 0; i < 8; ++i) controls::AdvanceAnimations();
    EXPECT_EQ(controls::AnimationFrame(a), 8);
    Snapshot(parent, "copy_clip_frame8");
}
#endif

TEST_F(AnimateTest, TimerStylePlaysFromTheMessageLoop) {
    // The virtual clock stops real time from driving the timer.
    user_testing::UseVirtualClock(true);
    HWND a = Anim(ACS_CENTER | ACS_TIMER);
    ASSERT_TRUE(Open(a, 901));
    ASSERT_TRUE(Play(a, 1, 0, 0xFFFF));
    // The real sleep leaves the virtual clock where it was, so a still frame shows that no thread
    // is playing the clip.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(controls::AnimationFrame(a), 0) << "no thread moves it";
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // 20 ms matches the clip's 20000 microseconds per frame, and the Pump delivers the timer.
        user_testing::AdvanceClock(20);  // one frame of the clip
        Pump();
        seen.push_back(controls::AnimationFrame(a));
    }
    // To 0xFFFF is clamped to frame 3, and with a single play the clip stays there.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_FALSE(SendMessageA(a, ACM_ISPLAYING, 0, 0));
}
