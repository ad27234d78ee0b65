/*
 * Fits the bitmap resource into the banner's owner-drawn frame at the frame's current size.
 * PageBanner loads the bitmap once as a DIB section, keeps its pixel size, and deletes it on
 * destruction. Draw fills the frame with the page's static-control brush, then stretches the
 * bitmap into the rectangle BannerPlace computes. RedrawBannerAfterScaling invalidates the banner
 * control so its next paint redraws it whole.
 */
#include "win/Banner.h"

#include "win/Resources.h"

RECT BannerPlace(SIZE image, const RECT& frame)
{
    const LONG frameWidth = frame.right - frame.left;
    const LONG frameHeight = frame.bottom - frame.top;
    // A degenerate image or frame gives an empty rectangle at the frame's corner, so nothing is
    // drawn and MulDiv never divides by zero.
    if (image.cx <= 0 || image.cy <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return {frame.left, frame.top, frame.left, frame.top};
    // The frame's width decides unless that makes the image taller than the frame.
    LONG width = frameWidth;
    // A 400x100 image in a 300x200 frame gets height 75, which fits. In a 300x50 frame, 75 exceeds
    // 50, so the height is 50, the width is 200, and left is frame.left + 50.
    LONG height = MulDiv(frameWidth, image.cy, image.cx);
    if (height > frameHeight) {
        height = frameHeight;
        width = MulDiv(frameHeight, image.cx, image.cy);
    }
    const LONG left = frame.left + (frameWidth - width) / 2;
    return {left, frame.top, left + width, frame.top + height};
}

void RedrawBannerAfterScaling(HWND page)
{
    InvalidateRect(GetDlgItem(page, IDC_BANNER), nullptr, FALSE);
}

PageBanner::PageBanner()
    : m_bitmap(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP,
                                               0, 0, LR_CREATEDIBSECTION)))
{
    BITMAP bitmap{};
    // If the query fails, m_size stays zero, and BannerPlace then yields an empty rectangle.
    if (m_bitmap && GetObjectW(m_bitmap, sizeof bitmap, &bitmap) == sizeof bitmap)
        m_size = {bitmap.bmWidth, bitmap.bmHeight};
}

PageBanner::~PageBanner()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

void PageBanner::Draw(const DRAWITEMSTRUCT& item) const
{
    // The page's own background around the image, as the page paints it.
    auto background = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(item.hwndItem), WM_CTLCOLORSTATIC,
                                                            reinterpret_cast<WPARAM>(item.hDC),
                                                            reinterpret_cast<LPARAM>(item.hwndItem)));
    FillRect(item.hDC, &item.rcItem, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    if (!m_bitmap)
        return;
    const RECT place = BannerPlace(m_size, item.rcItem);
    HDC source = CreateCompatibleDC(item.hDC);
    const HGDIOBJ previous = SelectObject(source, m_bitmap);
    // Averaged pixels: the banner's lettering stays smooth at any scale.
    SetStretchBltMode(item.hDC, HALFTONE);
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
    StretchBlt(item.hDC, place.left, place.top, place.right - place.left, place.bottom - place.top, source, 0, 0,
               m_size.cx, m_size.cy, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}
