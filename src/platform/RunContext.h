#pragma once
// The platform services one run works with: the HID backend its devices are
// found on, its clock, its message boxes, its log, and the hold that keeps
// the system from sleeping or shutting down while devices are written; and
// the name of the program it runs in, which its log gives. A front end (or
// a test) makes them and passes them by hand to whatever needs them; nothing
// reaches them through a thread or a process-wide object.

#include <string>

#include "hidbackend/HidBackend.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"
#include "platform/Prompter.h"
#include "platform/SystemHold.h"

struct RunContext {
    HidBackend& hid;
    Clock& clock;
    Prompter& prompter;
    DiagnosticsSink& diagnostics;
    SystemHold& hold;
    std::string programName = {};  // as the start-up read it
};
