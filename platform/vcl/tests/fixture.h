// Shared set-up of the class library's window tests: a virtual clock, one application object, and
// a pump that handles messages the way the application's own loop does.
#pragma once
#include <gtest/gtest.h>

#include "cp936.h"
#include "user_testing.h"
#include "vcl_forms.h"
#include "vcl_main.h"

namespace ut = user_testing;

class VclTest : public ::testing::Test {
protected:
    void SetUp() override {
        ut::UseVirtualClock(true);
        ut::ClearMessageBoxes();
        app_ = new TApplication;
    }
    void TearDown() override {
        delete app_;
        ut::PumpUntilIdle();
        vcl_testing::UseHostClock();
    }
    // Messages through the application (key preview, actions), then its idle work.
    void Pump() {
        for (int i = 0; i < 5; ++i) {
            app_->ProcessMessages();
            app_->UpdateActions();
        }
    }
    static HWND Focus() { return GetFocus(); }
    TApplication* app_ = nullptr;
};

// A form of the tests: hidden at creation, like every form.
inline TForm* MakeForm(TComponent* owner, const char* caption, int w = 300, int h = 200) {
    auto* f = new TForm(owner);
    f->Caption = caption;
    f->BorderStyle = bsSingle;
    f->SetBounds(100, 100, 10, 10);
    f->ClientWidth = w;
    f->ClientHeight = h;
    return f;
}
