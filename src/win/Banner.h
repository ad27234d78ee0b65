#pragma once
// The pages' banner, drawn by the page into its frame (an owner-drawn
// static) at the size the frame has now: the frame grows with the screen's
// scale, the bitmap resource does not.

#include <windows.h>

// Where an image of `image` pixels goes in `frame`: as large as fits without
// changing its shape, at the top, centred across.
RECT BannerPlace(SIZE image, const RECT& frame);

// For WM_DPICHANGED, before the dialog manager scales the page and its
// controls: the whole banner is drawn afresh at its new size, not only the
// part the growing frame uncovers.
void RedrawBannerAfterScaling(HWND page);

// The bitmap, loaded once per page, and its drawing.
class PageBanner {
public:
    PageBanner();
    ~PageBanner();
    PageBanner(const PageBanner&) = delete;
    PageBanner& operator=(const PageBanner&) = delete;

    // Answers the page's WM_DRAWITEM for the banner's frame.
    void Draw(const DRAWITEMSTRUCT& item) const;

private:
    HBITMAP m_bitmap;
    SIZE m_size{};
};
