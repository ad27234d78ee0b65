#pragma once
// What the tests ask of logind (the mock's, on the bus of with_logind_mock.py),
// and a backend that asks it as a device phase writes its first report.

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "hidbackend/HidBackend.h"

struct Inhibitor {
    std::string what;
    std::string who;
    std::string why;
    std::string mode;
    bool operator==(const Inhibitor&) const = default;
};

void PrintTo(const Inhibitor& inhibitor, std::ostream* out);

// The inhibitor the updater takes while devices are written.
Inhibitor UpdaterInhibitor();

// What logind on the system bus lists now; a test failure when it cannot be asked.
std::vector<Inhibitor> ListInhibitors();

// Passes another backend's devices through. Once armed, its first written
// report first calls `onFirstWrite`; with `throwAtWrite`, that written report
// throws (as a failed allocation would deep inside a write).
class WatchedBackend final : public HidBackend {
public:
    explicit WatchedBackend(HidBackend& inner) : m_inner(inner) {}
    void Arm(std::function<void()> onFirstWrite, int throwAtWrite = 0);

    std::vector<HidDeviceInfo> Enumerate() override { return m_inner.Enumerate(); }
    std::unique_ptr<HidDeviceHandle> Open(const std::string& path) override;

private:
    class Handle;
    void BeforeWrite();

    HidBackend& m_inner;
    std::mutex m_mutex;  // devices may be written from several threads
    std::function<void()> m_onFirstWrite;
    int m_throwAtWrite = 0;
    int m_writes = 0;
    bool m_armed = false;
};
