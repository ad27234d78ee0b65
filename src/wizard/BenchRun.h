#pragma once
// A bench run of kt7-flash, decided once: `--parallel` (every device attached
// now, each its own worker), `--watch` (each device as it is plugged in,
// until stopped) and `status` (what each attached device holds; nothing is
// written). The run takes the update lock, here and nowhere else among them,
// and holds it until it is destroyed; it looks for the devices, runs each
// device's attempts and retries, and hands the face the result rows with
// their texts and the run's exit code. The face only draws: its display, the
// rows, the messages.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "package/PackageSearch.h"
#include "platform/RunContext.h"
#include "wizard/DeviceDisplay.h"
#include "wizard/DeviceRun.h"
#include "wizard/DeviceStatusCheck.h"
#include "wizard/WizardSetup.h"

class PackageShelf;
class PackagesInUse;
class UpdateLock;

enum class BenchKind {
    SideBySide,  // --parallel
    Watch,       // --watch
    Status,      // status
};

struct BenchOptions {
    bool verify = false;  // read every area and block back after writing it
    std::vector<std::string> expectedSha256 = {};  // the packages that may be used; empty: any
    RecordsSettings records = {};
    // Said once, at the start, when records are wanted but have no place; a
    // record that then cannot be written is not said again.
    std::string recordsWarning = {};
    int retries = 0;  // --retry N: each device tried at most 1 + N times
    // True once the run is to end (Ctrl-C): no new attempt or device starts.
    std::function<bool()> stopping = [] { return false; };
    // A device's last attempt is over (a terminal rings its bell). Called on
    // the device's worker thread.
    std::function<void(bool succeeded)> deviceDone = [](bool) {};
    // Say on the display which package is in use, once for each, as it is
    // loaded (a person reads it; a script has it in the results).
    bool sayPackages = true;
};

// Whether the run can begin.
struct BenchStart {
    enum class Kind {
        Ready,
        Locked,    // another update holds the devices: nothing is touched
        NoDevice,  // none attached (a watch waits for its devices instead)
        // A package the devices attached take cannot be used (not found,
        // damaged, not one of those expected): said once, before any device
        // is touched, and no device counts as failed.
        PackageRefused,
    };
    Kind kind = Kind::Ready;
    std::string message;  // Locked, NoDevice, PackageRefused: what to tell
    int exitCode = 0;     // Locked, NoDevice, PackageRefused: the run's exit code
    // Ready: the devices attached, in the run's order, each with the package
    // it is to get (none for a watch). Locked: the same, each ending Locked,
    // as the --json lines report them.
    std::vector<DeviceRun> devices;
};

// How an update of several devices ended.
struct BenchEnd {
    // A row per attempt, a device's attempts together from its first.
    std::vector<DeviceRun> attempts;
    // 0 when every device succeeded (or none came), else the highest of the
    // devices' codes, a device counting as its last attempt did; a device
    // left out as beyond the number updated at a time counts as failed.
    int exitCode = 0;
};

// One device of status.
struct StatusRow {
    DeviceStatus status;
    std::string line;     // its line in the log, as StatusLine gives it
    std::string verdict;  // what it holds, as StatusVerdict gives it
    // Its package's message (not loaded, or refused), to say before the line;
    // said once a package, however many devices take it. Else empty.
    std::string message;
};

struct StatusEnd {
    std::vector<StatusRow> rows;  // in the order list numbers the devices
    int exitCode = 0;             // the highest of the devices'
};

class BenchRun {
public:
    // `context` and `places` must outlive the run. An empty `lockPath` takes no lock.
    BenchRun(BenchKind kind, RunContext& context, const PackagePlaces& places, const std::string& lockPath,
             BenchOptions options = {});
    ~BenchRun();
    BenchRun(const BenchRun&) = delete;
    BenchRun& operator=(const BenchRun&) = delete;

    // Takes the update lock and looks for the devices. Nothing else may be
    // called unless it answered Ready.
    BenchStart Start();

    // --parallel: every device Start found, each on a thread of its own and a
    // row of `display`; the devices of one kind share one loaded package.
    // Returns once every device is done; on stopping() the run says it waits
    // for the devices being written, and no retry starts.
    BenchEnd UpdateSideBySide(DeviceDisplay& display);

    // --watch: updates each device as it is plugged in, once, until
    // stopping(); then waits for the devices being written, saying so, and
    // starts no other.
    BenchEnd Watch(WatchDeviceDisplay& display);

    // status: reads each device Start found, one after another, handing
    // each row to `read` as soon as it is known.
    StatusEnd ReadStatus(const std::function<void(const StatusRow&)>& read = [](const StatusRow&) {});

private:
    const BenchKind m_kind;
    RunContext& m_context;
    const PackagePlaces m_places;
    const std::string m_lockPath;
    const BenchOptions m_options;
    // Which package is in use is said once for each, through the display
    // once there is one (the lines said before it wait for it).
    void Say(const std::string& line);
    void SayThrough(DeviceDisplay& display);
    // Loads the packages `devices` take, saying each; the message of one
    // that cannot be used, else empty.
    std::string RefusedPackageOf(PackageShelf& shelf, const std::vector<HidDeviceInfo>& devices);

    std::unique_ptr<UpdateLock> m_lock;
    std::vector<DeviceRun> m_devices;  // as Start found them
    // --parallel: those attached beyond the number updated at a time, not started.
    std::vector<DeviceRun> m_leftOut;
    std::unique_ptr<PackagesInUse> m_packagesInUse;
    std::unique_ptr<PackageShelf> m_packages;  // --parallel's, loaded by Start
    std::mutex m_sayMutex;
    DeviceDisplay* m_display = nullptr;
    std::vector<std::string> m_unsaid;
};
