// Panels, shapes, images and the timer.
#pragma once
#include "Controls.h"

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    TBevelCut GetBevelInner() const { return inner_; }
    void SetBevelInner(const TBevelCut& v) { inner_ = v; AlignControls(); Invalidate(); }
    TBevelCut GetBevelOuter() const { return outer_; }
    void SetBevelOuter(const TBevelCut& v) { outer_ = v; AlignControls(); Invalidate(); }
    Property<TPanel, TBevelCut, &TPanel::GetBevelInner, &TPanel::SetBevelInner> BevelInner{this};
    Property<TPanel, TBevelCut, &TPanel::GetBevelOuter, &TPanel::SetBevelOuter> BevelOuter{this};
    int BevelWidth = 1;
    int BorderWidth = 0;
    TAlignment Alignment = taCenter;

protected:
    void Paint(TCanvas& canvas) override;
    // Children aligned to the client lie inside the bevels.
    TRect AlignRect() const override;
    bool inner_set_ = false;
    TBevelCut inner_ = bvNone;
    TBevelCut outer_ = bvRaised;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A filled figure with an outline (default: white fill, black 1-px pen).
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    TShapeType GetShape() const { return shape_; }
    void SetShape(const TShapeType& v) { shape_ = v; Invalidate(); }
    Property<TShape, TShapeType, &TShape::GetShape, &TShape::SetShape> Shape{this};
    TBrush* const Brush;
    TPen* const Pen;

protected:
    void Paint(TCanvas& canvas) override;
    TShapeType shape_ = stRectangle;
};

// Shows a picture: as it is at the top-left, centred, or stretched into the control; Transparent
// leaves out the bitmap's transparent colour; AutoSize sizes the control to the picture.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* const Picture;
    bool GetCenter() const { return center_; }
    void SetCenter(const bool& v) { center_ = v; Invalidate(); }
    bool GetStretch() const { return stretch_; }
    void SetStretch(const bool& v) { stretch_ = v; Invalidate(); }
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& v) { transparent_ = v; Invalidate(); }
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& v) { autoSize_ = v; PictureChanged(); }
    Property<TImage, bool, &TImage::GetCenter, &TImage::SetCenter> Center{this};
    Property<TImage, bool, &TImage::GetStretch, &TImage::SetStretch> Stretch{this};
    Property<TImage, bool, &TImage::GetTransparent, &TImage::SetTransparent> Transparent{this};
    Property<TImage, bool, &TImage::GetAutoSize, &TImage::SetAutoSize> AutoSize{this};
    bool Proportional = false;

protected:
    void Paint(TCanvas& canvas) override;
    void PictureChanged();
    bool center_ = false, stretch_ = false, transparent_ = false, autoSize_ = false;
};

// Fires OnTimer every Interval milliseconds while Enabled, on the window system's timers (the
// virtual clock in tests), whether or not its form is shown; missed ticks are not queued up.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(const bool& v);
    unsigned GetInterval() const { return interval_; }
    void SetInterval(const unsigned& v);
    Property<TTimer, bool, &TTimer::GetEnabled, &TTimer::SetEnabled> Enabled{this};
    Property<TTimer, unsigned, &TTimer::GetInterval, &TTimer::SetInterval> Interval{this};
    // Setting it starts the timer when it is enabled.
    void SetOnTimer(const TNotifyEvent& e);
    TNotifyEvent GetOnTimer() const { return onTimer_; }
    Property<TTimer, TNotifyEvent, &TTimer::GetOnTimer, &TTimer::SetOnTimer> OnTimer{this};
    void Fire();  // library internals: one tick

private:
    void Restart();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    UINT_PTR id_ = 0;
};
