/*
 * Gives the logind tests what they need: a printer, the expected inhibitor, a live listing from
 * logind, and a backend wrapper. Every Write on a wrapped handle first goes through BeforeWrite,
 * which lets a test act at a chosen write.
 */
#include "LogindInhibitors.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <cstring>
#include <new>

#include "texts/UserTexts.h"

// gtest uses this to show an Inhibitor in failure messages as {what who "why" mode}.
void PrintTo(const Inhibitor& inhibitor, std::ostream* out)
{
    *out << "{" << inhibitor.what << " " << inhibitor.who << " \"" << inhibitor.why << "\" " << inhibitor.mode << "}";
}

Inhibitor UpdaterInhibitor()
{
    return {"sleep:shutdown:idle", "kt7-updater", kSystemHoldReason, "block"};
}

std::vector<Inhibitor> ListInhibitors()
{
    std::vector<Inhibitor> listed;
    sd_bus* bus = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // Each step runs only if the one before it succeeded. A negative result from any step is
    // reported once, with the bus error's text or else strerror of the code.
    int result = sd_bus_open_system(&bus);
    if (result >= 0)
        result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager", "ListInhibitors", &error, &reply, "");
    if (result >= 0)
        result = sd_bus_message_enter_container(reply, 'a', "(ssssuu)");
    const char *what, *who, *why, *mode;
    uint32_t uid, pid;
    // The read returns 0 at the end of the array. Each entry's strings are copied into Inhibitor's
    // std::string members before the reply is released.
    while (result >= 0 &&
           (result = sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid)) > 0)
        listed.push_back({what, who, why, mode});
    if (result < 0)
        ADD_FAILURE() << "logind's ListInhibitors: " << (error.message ? error.message : std::strerror(-result));
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return listed;
}

class WatchedBackend::Handle final : public HidDeviceHandle {
public:
    Handle(std::unique_ptr<HidDeviceHandle> inner, WatchedBackend& backend)
        : m_inner(std::move(inner)), m_backend(backend)
    {
    }
    int Write(const uint8_t* report, size_t length, uint32_t timeoutMs) override
    {
        m_backend.BeforeWrite();
        return m_inner->Write(report, length, timeoutMs);
    }
    int Read(uint8_t* payload, size_t capacity, uint32_t timeoutMs) override
    {
        return m_inner->Read(payload, capacity, timeoutMs);
    }

private:
    std::unique_ptr<HidDeviceHandle> m_inner;
    WatchedBackend& m_backend;
};

// Counting starts again from zero at each Arm, so throwAtWrite counts only the writes made after
// arming.
void WatchedBackend::Arm(std::function<void()> onFirstWrite, int throwAtWrite)
{
    std::lock_guard lock(m_mutex);
    m_onFirstWrite = std::move(onFirstWrite);
    m_throwAtWrite = throwAtWrite;
    m_writes = 0;
    m_armed = true;
}

std::unique_ptr<HidDeviceHandle> WatchedBackend::Open(const std::string& path)
{
    std::unique_ptr<HidDeviceHandle> handle = m_inner.Open(path);
    if (!handle)
        return nullptr;
    return std::make_unique<Handle>(std::move(handle), *this);
}

// The callback runs while the mutex is held, so writes from other threads wait until it returns.
// Because the count is at least 1 after the increment, a throwAtWrite of 0 never throws. With 200,
// the 200th write throws before it reaches the device.
void WatchedBackend::BeforeWrite()
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    if (++m_writes == 1 && m_onFirstWrite)
        m_onFirstWrite();
    if (m_writes == m_throwAtWrite)
        throw std::bad_alloc();
}
