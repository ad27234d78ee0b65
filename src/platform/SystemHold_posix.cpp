// Linux: a logind inhibitor. Inhibit() on the system bus answers with a file
// descriptor; logind holds sleep, shutdown and idle off until every copy of
// it is closed, so the hold is that descriptor, and a crash releases it too.

#include "platform/SystemHold.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kWhat[] = "sleep:shutdown:idle";
constexpr char kWho[] = "kt7-updater";
// "block", not "delay": the system waits for the update, not a few seconds.
constexpr char kMode[] = "block";
// A logind that does not answer keeps the update waiting this long at most.
constexpr uint64_t kCallTimeoutUs = 5'000'000;

using BusPointer = std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)>;
using MessagePointer = std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)>;

class InhibitorDescriptor final : public HeldSystem {
public:
    explicit InhibitorDescriptor(int fd) : m_fd(fd) {}
    ~InhibitorDescriptor() override { close(m_fd); }
    InhibitorDescriptor(const InhibitorDescriptor&) = delete;
    InhibitorDescriptor& operator=(const InhibitorDescriptor&) = delete;

private:
    const int m_fd;
};

// The inhibitor's descriptor, or -1 with *failure saying why there is none.
// Each call has a connection of its own: sd-bus connections are not to be
// shared between threads, and parallel workers take holds side by side.
int Inhibit(const std::string& why, std::string* failure)
{
    sd_bus* opened = nullptr;
    int result = sd_bus_open_system(&opened);
    BusPointer bus(opened, sd_bus_flush_close_unref);
    if (result < 0) {
        *failure = std::string("no system bus (") + std::strerror(-result) + ")";
        return -1;
    }
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutUs);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answered = nullptr;
    result = sd_bus_call_method(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "Inhibit", &error, &answered, "ssss", kWhat, kWho,
                                why.c_str(), kMode);
    MessagePointer reply(answered, sd_bus_message_unref);
    if (result < 0) {
        *failure = std::string("logind's Inhibit failed: ") +
                   (error.name ? std::string(error.name) + ": " + (error.message ? error.message : "")
                               : std::strerror(-result));
        sd_bus_error_free(&error);
        return -1;
    }
    int fd = -1;
    result = sd_bus_message_read(reply.get(), "h", &fd);
    if (result < 0) {
        *failure = std::string("logind's answer holds no descriptor (") + std::strerror(-result) + ")";
        return -1;
    }
    // The answer owns its descriptor and closes it with the message.
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (kept < 0)
        *failure = std::string("the inhibitor cannot be kept (") + std::strerror(errno) + ")";
    return kept;
}

class LogindHold final : public SystemHold {
public:
    std::unique_ptr<HeldSystem> Take(const std::string& why, DiagnosticsSink& log) override
    {
        std::string failure;
        const int fd = Inhibit(why, &failure);
        if (fd < 0) {
            if (!m_toldUnheld.exchange(true))
                DiagPrintf(log, "WARNING: sleep and shutdown are not held off during the update: %s\n",
                           failure.c_str());
            return std::make_unique<HeldSystem>();
        }
        DiagPrintf(log, "Sleep, shutdown and idle are held off while the devices are written (logind)\n");
        return std::make_unique<InhibitorDescriptor>(fd);
    }

private:
    std::atomic<bool> m_toldUnheld{false};
};

} // namespace

std::unique_ptr<SystemHold> MakeSystemHold()
{
    return std::make_unique<LogindHold>();
}
