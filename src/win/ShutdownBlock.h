#pragma once
// While the progress page writes the devices, Windows is told why the
// session should not end now: the reason shows on its shutdown screen beside
// the program (ShutdownBlockReasonCreate), and is taken back at the end
// (ShutdownBlockReasonDestroy). The calls are a seam, so that a test sees
// them made and undone.

#include <windows.h>

class ShutdownBlockCalls {
public:
    virtual ~ShutdownBlockCalls() = default;
    virtual bool Create(HWND window, const wchar_t* reason) = 0;
    virtual bool Destroy(HWND window) = 0;
};

// user32's.
class SystemShutdownBlockCalls final : public ShutdownBlockCalls {
public:
    bool Create(HWND window, const wchar_t* reason) override
    {
        return ShutdownBlockReasonCreate(window, reason) != FALSE;
    }
    bool Destroy(HWND window) override { return ShutdownBlockReasonDestroy(window) != FALSE; }
};
