// The progress page draws the end its device phase returned: the status
// line (two lines when no record was kept), the log's pointer in place of
// the area line, and the exit code the wizard ends with.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/WideText.h"
#include "win/Resources.h"
#include "win/ShutdownBlock.h"
#include "win/Wizard.h"

namespace {

// Reports every create and destroy as succeeded, so the page runs as if Windows accepted its
// reason, and the test never touches the real session.
class NoShutdownBlock final : public ShutdownBlockCalls {
public:
    bool Create(HWND, const wchar_t*) override { return true; }
    bool Destroy(HWND) override { return true; }
};

// A device phase that ends at once with the given end.
class EndingDriver final : public WizardDriver {
public:
    // Holds the end by value. RunDevicePhase hands back a copy of it on every call, and
    // FinishDevices passes the run's exit code through unchanged, so the dialog ends with the exit
    // code set in the case's EndState.
    explicit EndingDriver(WizardStep end) : m_end(std::move(end)) {}
    std::string Caption() override { return "kt7"; }
    std::string CaptionOf(StepMessage::Caption) override { return "kt7"; }
    WizardStep Start() override { return {}; }
    WizardStep ChooseFile(const std::string&) override { return {}; }
    WizardStep Cancel() override { return {}; }
    WizardStep Next() override { return {}; }
    WizardStep RunDevicePhase(DevicePhaseSink&) override { return m_end; }
    int FinishDevices(int runExitCode) override { return runExitCode; }

private:
    const WizardStep m_end;
};

// What the page shows when it enables Exit, read then; Exit is pressed at once.
struct Shown {
    // All four fields are written only by the hook. If Exit is never enabled, they keep these
    // defaults.
    std::wstring status;
    std::wstring logPointer;
    bool logPointerThere = false;
    bool areaVisible = true;
};
// The hook is installed for the current thread only, so it runs on the thread that runs the
// dialog. The test points this at its local before installing the hook and clears it after
// unhooking.
thread_local Shown* t_shown = nullptr;

// Reads at most 2047 characters plus the terminator. The buffer starts zeroed, so a call that
// copies nothing gives an empty string.
std::wstring TextOf(HWND control)
{
    wchar_t text[2048] = {};
    GetWindowTextW(control, text, static_cast<int>(std::size(text)));
    return text;
}

// Runs after each sent message has been handled. WM_ENABLE with a non-zero wParam on IDC_EXIT
// means Exit has just been enabled, so the page shows its end. The click is posted rather than
// sent, so it is handled from the dialog's loop after this message returns.
LRESULT CALLBACK ReadThenPressExit(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ENABLE && sent->wParam && GetDlgCtrlID(sent->hwnd) == IDC_EXIT) {
        HWND page = GetParent(sent->hwnd);
        t_shown->status = TextOf(GetDlgItem(page, IDC_STATUS));
        // GetDlgItem returns null when the page has no pointer control, and that is recorded as
        // the pointer being absent.
        HWND pointer = GetDlgItem(page, IDC_LOG_POINTER);
        t_shown->logPointerThere = pointer != nullptr;
        if (pointer)
            t_shown->logPointer = TextOf(pointer);
        t_shown->areaVisible = IsWindowVisible(GetDlgItem(page, IDC_AREA)) != FALSE;
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ProgressPage, DrawsTheEndItsDevicePhaseReturned)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    struct Case {
        const char* shows;
        std::string statusText;
        std::string recordsWarning;
        std::string logPointer;
        int exitCode;
        std::wstring status;  // as the status line holds it
    };
    // Only the second case has a warning, and the status line expects it after a CRLF. The third
    // case's pointer belongs in its own control, so the status line holds only the status text.
    const Case cases[] = {
        {"a success", "升级成功", "", "", 0, L"升级成功"},
        {"a success whose record was not kept", "升级成功", "未能保存升级记录", "", 0, L"升级成功\r\n未能保存升级记录"},
        {"a failure that points at the log", "升级失败", "", "详细信息见日志：C:\\log.txt", 4, L"升级失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EndState end;
        end.exitCode = c.exitCode;
        end.statusText = c.statusText;
        end.recordsWarning = c.recordsWarning;
        end.logPointer = c.logPointer;
        EndingDriver driver(EndStep(end));
        NoShutdownBlock block;
        // Only the page is set, so the dialog opens straight on the progress page.
        WizardStep step;
        step.page = StepPage::Progress;
        Shown shown;
        t_shown = &shown;
        const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, ReadThenPressExit, nullptr, GetCurrentThreadId());
        const int exitCode = RunProgressDialog(GetModuleHandleW(nullptr), driver, step, std::nullopt, block);
        UnhookWindowsHookEx(hook);
        t_shown = nullptr;
        // GTEST_SKIP returns from the whole test, so the remaining cases are not run either.
        if (exitCode == kExitNoWindow)
            GTEST_SKIP() << "no window can be made here";
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(shown.status, c.status);
        EXPECT_EQ(shown.logPointerThere, !c.logPointer.empty());
        EXPECT_EQ(shown.logPointer, Utf8ToWide(c.logPointer));
        // Worked case: the failure case has a non-empty pointer, so the pointer control must exist
        // and the area line must be hidden; the two success cases expect the reverse.
        EXPECT_EQ(shown.areaVisible, c.logPointer.empty()) << "the pointer takes the area line's place";
    }
}

} // namespace
