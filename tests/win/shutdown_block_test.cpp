// The progress page tells Windows why the session should not end while its
// worker writes the devices, and takes the reason back once it sees the end.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/WideText.h"
#include "texts/UserTexts.h"
#include "win/Resources.h"
#include "win/ShutdownBlock.h"
#include "win/Wizard.h"

namespace {

class RecordedShutdownBlock final : public ShutdownBlockCalls {
public:
    explicit RecordedShutdownBlock(bool refuses) : m_refuses(refuses) {}
    bool Create(HWND window, const wchar_t* reason) override
    {
        page = window;
        reasons.push_back(reason);
        return !m_refuses;
    }
    bool Destroy(HWND window) override
    {
        destroyed.push_back(window);
        return true;
    }

    HWND page = nullptr;
    std::vector<std::wstring> reasons;
    std::vector<HWND> destroyed;

private:
    const bool m_refuses;
};

// A device phase that only looks at what the shutdown screen would say.
class LookingDriver final : public WizardDriver {
public:
    explicit LookingDriver(RecordedShutdownBlock& block) : m_block(block) {}
    std::string Caption() override { return "kt7"; }
    std::string CaptionOf(StepMessage::Caption) override { return "kt7"; }
    WizardStep Start() override { return {}; }
    WizardStep ChooseFile(const std::string&) override { return {}; }
    WizardStep Cancel() override { return {}; }
    WizardStep Next() override { return {}; }
    WizardStep RunDevicePhase(DevicePhaseSink&) override
    {
        reasonsWhileWriting = m_block.reasons.size();
        destroyedWhileWriting = m_block.destroyed.size();
        EndState success;
        success.outcome = UpdateOutcome::Success;
        success.exitCode = 0;
        return EndStep(success);
    }
    int FinishDevices(int runExitCode) override { return runExitCode; }

    std::atomic<size_t> reasonsWhileWriting{0};
    std::atomic<size_t> destroyedWhileWriting{0};

private:
    RecordedShutdownBlock& m_block;
};

// Presses Exit the moment the page enables it, as a user would once the
// page shows the end.
LRESULT CALLBACK PressExitOnceEnabled(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ENABLE && sent->wParam && GetDlgCtrlID(sent->hwnd) == IDC_EXIT)
        PostMessageW(GetParent(sent->hwnd), WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ProgressPage, NamesItsReasonOnTheShutdownScreenWhileWriting)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        RecordedShutdownBlock block(refused);
        LookingDriver driver(block);
        WizardStep step;
        step.page = StepPage::Progress;
        const HHOOK pressExit =
            SetWindowsHookExW(WH_CALLWNDPROCRET, PressExitOnceEnabled, nullptr, GetCurrentThreadId());
        const int exitCode = RunProgressDialog(GetModuleHandleW(nullptr), driver, step, std::nullopt, block);
        UnhookWindowsHookEx(pressExit);
        if (exitCode == kExitNoWindow)
            GTEST_SKIP() << "no window can be made here";
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(block.reasons.size(), 1u);
        EXPECT_EQ(block.reasons[0], Utf8ToWide(kSystemHoldReason));
        EXPECT_EQ(driver.reasonsWhileWriting.load(), 1u) << "given before the device phase";
        EXPECT_EQ(driver.destroyedWhileWriting.load(), 0u) << "taken back while writing";
        // Taken back once at the end, from the page it was given for; a
        // reason Windows refused is not.
        EXPECT_EQ(block.destroyed, refused ? std::vector<HWND>{} : std::vector<HWND>{block.page});
    }
}

} // namespace
