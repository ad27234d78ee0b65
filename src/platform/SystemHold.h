#pragma once
// Keeps the computer from sleeping, shutting down or idling while devices are
// written: an update takes minutes, and a laptop that sleeps (or a system
// that restarts) in the middle leaves a half-written device.
//
// A hold is taken with a reason the system may show the user, and lasts
// until the object Take returns is destroyed. Where the system cannot be
// held (no logind or no system bus on Linux; a refused request), the update
// goes on without it: Take still returns an object, and the log says why,
// once for each SystemHold.
//
// Linux: a logind "block" inhibitor for sleep:shutdown:idle on the system
// bus. Windows: the thread's execution state, which is the calling thread's
// own: take and release a hold on the same thread.

#include <memory>
#include <string>

#include "platform/Diagnostics.h"

// A hold in force; destroying it releases it.
class HeldSystem {
public:
    virtual ~HeldSystem() = default;
};

class SystemHold {
public:
    virtual ~SystemHold() = default;
    // `why` is UTF-8; `log` hears when the system cannot be held. Safe to
    // call from several threads at once.
    virtual std::unique_ptr<HeldSystem> Take(const std::string& why, DiagnosticsSink& log) = 0;
};

// Holds nothing: for tests and for what never writes a device.
class NoSystemHold final : public SystemHold {
public:
    std::unique_ptr<HeldSystem> Take(const std::string&, DiagnosticsSink&) override
    {
        return std::make_unique<HeldSystem>();
    }
};

// The system's own hold (see above).
std::unique_ptr<SystemHold> MakeSystemHold();
