// Page controls with tab sheets, and tool bars with tool buttons.
#pragma once
#include <vector>

#include "Controls.h"

class TPageControl;
class TCustomImageList;

// One page; Caption is its tab's text. Give it its page control with PageControl (or Parent).
class TTabSheet : public TCustomControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return page_; }
    void SetPageControl(TPageControl* const& p);
    Property<TTabSheet, TPageControl*, &TTabSheet::GetPageControl, &TTabSheet::SetPageControl> PageControl{this};
    void SetParent(TWinControl* const& p) override;
    void SetText(const AnsiString& v) override;
    AnsiString GetText() const override { return caption_; }
    int PageIndex() const;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    friend class TPageControl;
    void Paint(TCanvas& canvas) override;
    TPageControl* page_ = nullptr;
    AnsiString caption_;
};

// Tabs across the top; clicking a tab (or Ctrl+Tab / Ctrl+Shift+Tab, or Left/Right when the page
// control has the focus) shows its page; only the active page's controls are shown. The page
// control takes the focus when a tab is clicked. Each tab is a small window whose text is the
// sheet's caption, so a script clicks a tab by its caption.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* GetActivePage() const { return active_; }
    void SetActivePage(TTabSheet* const& p);
    int GetActivePageIndex() const;
    void SetActivePageIndex(const int& i);
    Property<TPageControl, TTabSheet*, &TPageControl::GetActivePage, &TPageControl::SetActivePage> ActivePage{this};
    Property<TPageControl, int, &TPageControl::GetActivePageIndex, &TPageControl::SetActivePageIndex> ActivePageIndex{this};
    void SelectNextPage(bool forward);
    TNotifyEvent OnChange;
    void WndProc(TMessage& Message) override;
    // The tab window of a page (library internals and tests).
    HWND TabHandle(int index) const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    friend class TTabSheet;
    void Paint(TCanvas& canvas) override;
    void HandleCreated() override;
    TRect AlignRect() const override;
    bool Focusable() const override { return true; }
    bool WantsFocusOnClick() const override { return true; }
    void FontChanged() override;
    void AddPage(TTabSheet* p);
    void RemovePage(TTabSheet* p);
    void LayoutTabs();
    int TabHeight() const;
    std::vector<TTabSheet*> pages_;
    std::vector<HWND> tabs_;
    TTabSheet* active_ = nullptr;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

// A button of a tool bar: shows the tool bar's image ImageIndex (the action's when it has one),
// greyed when disabled; a click runs the action or OnClick. Never takes the focus.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;
    TToolButtonStyle GetStyle() const { return style_; }
    void SetStyle(const TToolButtonStyle& s);
    int GetImageIndex() const;
    void SetImageIndex(const int& i) { imageIndex_ = i; Invalidate(); }
    Property<TToolButton, TToolButtonStyle, &TToolButton::GetStyle, &TToolButton::SetStyle> Style{this};
    Property<TToolButton, int, &TToolButton::GetImageIndex, &TToolButton::SetImageIndex> ImageIndex{this};
    void SetParent(TWinControl* const& p) override;

protected:
    void Paint(TCanvas& canvas) override;
    bool IsTransparent() const override { return true; }
    void MouseEnter() override { hot_ = true; Invalidate(); }
    void MouseLeave() override { hot_ = false; Invalidate(); }
    void ActionChanged() override;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool hot_ = false;
};

// Lays its buttons out left to right in the order they were added: buttons ButtonWidth x
// ButtonHeight, separators their own Width (8 by default).
class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;
    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* const& l) { images_ = l; Invalidate(); }
    Property<TToolBar, TCustomImageList*, &TToolBar::GetImages, &TToolBar::SetImages> Images{this};
    int ButtonWidth = 23;
    int ButtonHeight = 22;
    bool ShowCaptions = false;
    bool Flat = true;
    int Indent = 0;
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const;
    // Places the buttons again (done whenever one is added or resized).
    void Relayout();

protected:
    friend class TToolButton;
    void Paint(TCanvas& canvas) override;
    TCustomImageList* images_ = nullptr;
    std::vector<TToolButton*> buttons_;
};
