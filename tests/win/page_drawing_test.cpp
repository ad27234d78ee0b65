// The pages as they are drawn: each made from its template in this program
// (with a procedure that draws the banner as the pages do), its controls
// drawn into a bitmap with WM_PRINTCLIENT, and the pixels or the edit box's
// layout looked at.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "win/Banner.h"
#include "win/PageParts.h"
#include "win/Resources.h"
#include "win/WizardDriver.h"

namespace {

INT_PTR CALLBACK DrawsTheBanner(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_DRAWITEM && wParam == IDC_BANNER) {
        reinterpret_cast<const PageBanner*>(GetWindowLongPtrW(page, DWLP_USER))
            ->Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

// Wine without a display makes no window; scripts/test-windows gives its
// prefix the null driver, which makes them.
bool WindowsCanBeMade()
{
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!probe)
        return false;
    DestroyWindow(probe);
    return true;
}

constexpr char kNoWindows[] = "no window can be made here (Wine without a display or its null driver)";

// A page made from template `id`, hidden, destroyed with the object.
class Page {
public:
    explicit Page(int id)
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        m_page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr, DrawsTheBanner,
                                    reinterpret_cast<LPARAM>(&m_banner));
        if (m_page)
            ShowWindow(m_page, SW_HIDE);
    }
    ~Page()
    {
        if (m_page)
            DestroyWindow(m_page);
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    HWND Window() const { return m_page; }

private:
    PageBanner m_banner;
    HWND m_page = nullptr;
};

// A control's client area as it draws itself, on white.
class Picture {
public:
    explicit Picture(HWND control)
    {
        RECT client{};
        GetClientRect(control, &client);
        m_width = client.right;
        m_height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        if (!bitmap) {
            DeleteDC(dc);
            return;
        }
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        m_pixels.assign(pixels, pixels + static_cast<size_t>(m_width) * m_height);
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB
    DWORD At(int x, int y) const { return m_pixels.at(static_cast<size_t>(y) * m_width + x) & 0xFFFFFF; }

    // From the first to the last column with a dark pixel: the text's ink.
    int InkWidth() const
    {
        int first = -1, last = -1;
        for (int x = 0; x < m_width; ++x)
            for (int y = 0; y < m_height; ++y)
                if (IsDark(At(x, y))) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }

private:
    static bool IsDark(DWORD rgb)
    {
        return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 100;
    }

    int m_width = 0, m_height = 0;
    std::vector<DWORD> m_pixels;
};

// A COLORREF (0x00BBGGRR) as the pictures hold it (0x00RRGGBB).
DWORD Rgb(COLORREF colour)
{
    return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

bool Near(DWORD a, DWORD b)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48)
            return false;
    return true;
}

std::vector<HWND> TextStatics(HWND page)
{
    std::vector<HWND> statics;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        const LONG type = GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
        if (_wcsicmp(className, L"static") == 0 &&
            (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE))
            statics.push_back(child);
    }
    return statics;
}

std::string Utf8Text(HWND control)
{
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    std::string bytes(sizeof text, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(wcslen(text)), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

// A device's HID path has `&` in it; a static without SS_NOPREFIX drops it
// and underlines the letter after it. Drawn with the `&`, the text must be
// wider by about one `&` than drawn without it.
TEST(PageDrawing, EveryStaticTextShowsAmpersandAsItself)
{
    if (!WindowsCanBeMade())
        GTEST_SKIP() << kNoWindows;
    for (const int id : {IDD_WELCOME, IDD_PROGRESS}) {
        const Page page(id);
        ASSERT_NE(page.Window(), nullptr) << "template " << id;
        const std::vector<HWND> statics = TextStatics(page.Window());
        EXPECT_EQ(statics.size(), 2u) << "template " << id;
        for (HWND control : statics) {
            const std::string name = Utf8Text(control) + " (id " + std::to_string(GetDlgCtrlID(control)) + ")";
            SetWindowTextW(control, L"VID_0416&PID_B500");
            const int withAmpersand = Picture(control).InkWidth();
            SetWindowTextW(control, L"VID_0416PID_B500");
            const int without = Picture(control).InkWidth();

            HDC dc = GetDC(control);
            const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            SIZE ampersand{};
            GetTextExtentPoint32W(dc, L"&", 1, &ampersand);
            SelectObject(dc, previous);
            ReleaseDC(control, dc);

            ASSERT_GT(without, 0) << name;
            EXPECT_GE(withAmpersand - without, ampersand.cx * 3 / 4) << name;
        }
    }
}

// All seven lines of the summary show in the box as it opens; the package's
// path and SHA-256 follow, the path wrapped so that its end can be read.
TEST(PageDrawing, SummaryBoxShowsTheWholeSummaryThenThePackage)
{
    if (!WindowsCanBeMade())
        GTEST_SKIP() << kNoWindows;
    const Page page(IDD_WELCOME);
    ASSERT_NE(page.Window(), nullptr);
    HWND box = GetDlgItem(page.Window(), IDC_SUMMARY);
    const std::string summary =
        "\r\nSolution:KT7.0\r\nUpdate Time:2026-12-10\r\nSoftware Ver:SW1.12\r\nFirmware Ver:M500\r\n"
        "Voice Ver:V205\r\nData Ver:D318";
    const std::string path =
        "C:\\Users\\测试用户\\Downloads\\预警仪升级包 2026-12-10 & 以后\\a folder with a long name\\KT7_Down.dat";
    WelcomeState package;
    package.kind = WelcomeState::Kind::Loaded;
    package.summary = summary;
    package.path = path;
    package.sha256 = "59c46104df91d5ad0b7e6f1c3a2d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f";
    const std::wstring text = WithCrLf(PackageShownOf(package).box);
    SetWindowTextW(box, text.c_str());

    HDC dc = GetDC(box);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
    RECT shown{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    const auto topLeftOf = [box](size_t at) {
        const LRESULT where = SendMessageW(box, EM_POSFROMCHAR, at, 0);
        return POINT{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    };

    EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const size_t dataVersion = text.find(L"Data Ver:D318");
    ASSERT_NE(dataVersion, std::wstring::npos);
    EXPECT_EQ(SendMessageW(box, EM_LINEFROMCHAR, dataVersion, 0), 6);
    EXPECT_LE(topLeftOf(dataVersion).y + metrics.tmHeight, shown.bottom) << "the summary's last line is cut off";

    // After the summary: the path, then the SHA-256, whole.
    const size_t pathAt = text.find(L"升级文件：C:\\Users\\");
    const size_t fileName = text.find(L"KT7_Down.dat");
    const size_t fingerprint = text.find(L"SHA-256：59c46104df91d5ad0b7e6f1c3a2d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f");
    ASSERT_NE(pathAt, std::wstring::npos);
    ASSERT_NE(fingerprint, std::wstring::npos);
    EXPECT_EQ(SendMessageW(box, EM_LINEFROMCHAR, pathAt, 0), 7);
    EXPECT_GT(fingerprint, fileName);
    // A long path wraps inside the box rather than running out of it.
    EXPECT_LT(topLeftOf(fileName + 11).x, shown.right) << "the path's end is beyond the box's right edge";
    EXPECT_GT(SendMessageW(box, EM_LINEFROMCHAR, fileName, 0), 7);
}

TEST(Banner, PlaceKeepsTheShapeAndFillsTheFrame)
{
    struct Case {
        const char* what;
        RECT frame;
        RECT expected;
    };
    const SIZE banner{358, 109};
    const Case cases[] = {
        {"its own size", {0, 0, 358, 109}, {0, 0, 358, 109}},
        {"a frame taller than the image: full width, at the top", {0, 0, 359, 125}, {0, 0, 359, 109}},
        {"150%", {18, 12, 18 + 539, 12 + 188}, {18, 12, 18 + 539, 12 + 164}},
        {"200%", {0, 0, 718, 250}, {0, 0, 718, 219}},
        {"a frame too low: full height, centred across", {0, 0, 400, 100}, {36, 0, 364, 100}},
        {"no frame", {5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        const RECT place = BannerPlace(banner, c.frame);
        EXPECT_TRUE(EqualRect(&place, &c.expected))
            << c.what << ": " << place.left << "," << place.top << " " << place.right << "," << place.bottom;
    }
    const RECT none = BannerPlace({0, 0}, {0, 0, 100, 100});
    EXPECT_TRUE(IsRectEmpty(&none));
}

// At 96, 144 and 192 DPI the frame (205 x 67 dialog units) is 359 x 117,
// 539 x 176 and 718 x 235 pixels with the page's font on Windows (SimSun 10
// pt). The banner fills it across, its right edge the artwork's right edge,
// and leaves the page's background below it.
TEST(Banner, DrawnToTheFrameAtEveryScale)
{
    if (!WindowsCanBeMade())
        GTEST_SKIP() << kNoWindows;
    HBITMAP artwork = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(artwork, nullptr);
    DIBSECTION dib{};
    GetObjectW(artwork, sizeof dib, &dib);
    const SIZE size{dib.dsBm.bmWidth, dib.dsBm.bmHeight};
    // Bottom-up rows of blue, green, red, alpha.
    const auto artworkAt = [&dib](int x, int y) {
        const auto* row = static_cast<const BYTE*>(dib.dsBm.bmBits) +
                          static_cast<size_t>(dib.dsBm.bmHeight - 1 - y) * dib.dsBm.bmWidthBytes;
        return static_cast<DWORD>(row[x * 4 + 2] << 16 | row[x * 4 + 1] << 8 | row[x * 4]);
    };

    const Page page(IDD_PROGRESS);
    ASSERT_NE(page.Window(), nullptr);
    HWND frame = GetDlgItem(page.Window(), IDC_BANNER);
    for (const int dpi : {96, 144, 192}) {
        const int width = MulDiv(359, dpi, 96), height = MulDiv(117, dpi, 96);
        SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const Picture picture(frame);
        ASSERT_EQ(picture.Width(), width) << dpi;
        const RECT place = BannerPlace(size, {0, 0, width, height});
        ASSERT_EQ(place.right, width) << dpi;
        ASSERT_LT(place.bottom, height - 2) << dpi;
        const int x = place.right - 3, y = place.bottom - 3;
        const int fromX = MulDiv(x, size.cx, width), fromY = MulDiv(y, size.cy, place.bottom);
        EXPECT_TRUE(Near(picture.At(x, y), artworkAt(fromX, fromY)))
            << dpi << " DPI: near the bottom right corner 0x" << std::hex << picture.At(x, y) << ", the artwork 0x"
            << artworkAt(fromX, fromY);
        EXPECT_TRUE(Near(picture.At(3, 3), artworkAt(3 * size.cx / width, 3 * size.cy / place.bottom))) << dpi;
        // Below it: the page's background, not the artwork, not left white.
        EXPECT_EQ(picture.At(width / 2, height - 1), Rgb(GetSysColor(COLOR_BTNFACE))) << dpi;
    }
    DeleteObject(artwork);
}

} // namespace
