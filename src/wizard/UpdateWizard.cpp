/*
 * Drives one wizard run through its pages. Start probes a device and loads its package for the
 * welcome page, and ChooseFile swaps in a file the user picks. Next takes the update lock, checks
 * the HID layer, the devices and their common kind, and on GoOn hands the package to an UpdateJob.
 * RunDevicePhase then refreshes the boot loader and runs the update. Finish fills m_end, writes
 * one record per device and releases the system hold; EndWithoutRun does the same for runs that
 * never reach the devices.
 */
#include "wizard/UpdateWizard.h"

#include <exception>

#include "hid/DevicePermission.h"
#include "bootloader/BootloaderRefresh.h"
#include "engine/ProgressPage.h"
#include "engine/RunLog.h"
#include "engine/UpdateRun.h"
#include "hid/ReleaseProbe.h"
#include "package/ExpectedPackage.h"
#include "package/PackageShelf.h"
#include "package/PackageSummary.h"
#include "platform/SystemPath.h"
#include "platform/WallTime.h"
#include "records/RecordAppend.h"
#include "records/RecordLine.h"
#include "texts/UserTexts.h"
#include "wizard/PackageFileName.h"

namespace {

// Each FailureCause maps to its user text; a value the switch does not list gets the not-sent
// text.
const char* CauseText(FailureCause cause)
{
    switch (cause) {
    case FailureCause::NoDevice:
        return kCauseNoDevice;
    case FailureCause::DevicesChanged:
        return kCauseDevicesChanged;
    case FailureCause::NotOpened:
        return kCauseNotOpened;
    case FailureCause::NotSent:
        return kCauseNotSent;
    case FailureCause::NoAnswer:
        return kCauseNoAnswer;
    case FailureCause::ShortAnswer:
        return kCauseShortAnswer;
    case FailureCause::ReadFailed:
        return kCauseReadFailed;
    case FailureCause::DeviceGone:
        return kCauseDeviceGone;
    case FailureCause::Differs:
        return kCauseDiffers;
    case FailureCause::Unrecognised:
        return kCauseUnrecognised;
    case FailureCause::OutsideFlash:
        return kCauseOutsideFlash;
    }
    return kCauseNotSent;
}

// "版本号 5512（升级文件 KT7_Down.dat）、版本号 0100（…）": every kind once.
std::string KindsList(const std::vector<HidDeviceInfo>& devices)
{
    // Kinds are deduplicated by a linear scan over those already listed, so each kind is named
    // once, in the order devices first show it.
    std::vector<DeviceKind> seen;
    std::string list;
    for (const HidDeviceInfo& device : devices) {
        const DeviceKind kind = KindOf(device.releaseNumber);
        bool known = false;
        for (const DeviceKind& other : seen)
            known = known || other == kind;
        if (known)
            continue;
        seen.push_back(kind);
        // The separator goes only between entries, never before the first.
        list += (list.empty() ? "" : "、") +
                DeviceKindText(ReleaseNumberText(device.releaseNumber), PackageFileNameFor(device.releaseNumber));
    }
    return list;
}

// The engine's page: its reports go to the face as the model's view of them;
// its message boxes get the device and the cause as a second line.
class ComposingPage final : public ProgressPage {
public:
    // Holds a reference to the view, so it must not outlive it; each instance lives on the stack
    // of the call that uses it.
    explicit ComposingPage(DevicePhaseView& view) : m_view(view) {}
    void OnProgress(const ProgressReport& report) override { m_view.OnProgress(ProgressEventOf(report)); }
    void ShowMessage(const std::string& text, const DeviceFailure* failure) override
    {
        m_view.ShowMessage(UpdateWizard::FailureBoxText(text, failure));
    }

private:
    DevicePhaseView& m_view;
};

} // namespace

UpdateWizard::UpdateWizard(const WizardSetup& setup)
    : m_setup(setup), m_devices(setup.context.hid, setup.context.clock, setup.context.diagnostics)
{
    m_devices.NumberDevicesFrom(setup.firstDeviceNumber);
}

UpdateWizard::~UpdateWizard() = default;

// With no failure, or a failure without a location, the message is shown alone; otherwise a second
// line says where it happened and why.
std::string UpdateWizard::FailureBoxText(const std::string& message, const DeviceFailure* failure)
{
    if (!failure || failure->location.empty())
        return message;
    return message + "\n" + FailureWhereText(failure->location, CauseText(failure->cause));
}

// A shelf set in the setup supplies the package; otherwise the places are searched directly.
// Either way Expected refuses a package whose hash is not among those listed.
PackageLoad UpdateWizard::Load(const std::string& releaseText) const
{
    return Expected(m_setup.packages ? m_setup.packages->For(releaseText)
                                     : LoadPackage(m_setup.places, releaseText, m_setup.context.clock.TickCount()));
}

PackageLoad UpdateWizard::Expected(PackageLoad load) const
{
    // The refusal is logged with path and hash before RefuseUnexpectedPackage turns the load into
    // a failure carrying its message.
    if (load && !IsExpectedPackage(load.package->sha256, m_setup.expectedSha256))
        DiagPrintf(m_setup.context.diagnostics, "Package refused: %s has SHA-256 %s, not one of those expected\n",
                   load.path.c_str(), load.package->sha256.c_str());
    return RefuseUnexpectedPackage(std::move(load), m_setup.expectedSha256);
}

// Requires a load that succeeded, since its package is dereferenced. m_facts keeps the file name,
// hash and versions that WriteRecords copies into every record, and m_welcome is kept for
// EndWithoutRun.
WelcomeState UpdateWizard::Use(PackageLoad load, DeviceKind kind)
{
    m_load = std::move(load);
    m_loadedKind = kind;
    const LoadedPackage& package = *m_load.package;
    LogPackage(m_setup.context.diagnostics, package);
    const PackageSummaryFields fields = SummaryFieldsOf(package.header);
    m_facts = {PathToUtf8(PathFromUtf8(m_load.path).filename()), package.sha256, fields.firmwareVersion,
               fields.voiceVersion, fields.dataVersion, fields.updateTime};
    WelcomeState state;
    state.kind = WelcomeState::Kind::Loaded;
    state.summary = m_load.package->summary;
    if (!IsMarkedKt7(package.header))
        state.summary += std::string("\r\n") + kNotMarkedKt7Text;
    state.path = m_load.path;
    // A named file is not tied to a kind, so no release text is shown for it.
    state.releaseText = m_load.named ? std::string() : ReleaseTextOf(kind);
    state.sha256 = package.sha256;
    state.passedOver = m_load.passedOver;
    m_welcome = state;
    return state;
}

WelcomeState UpdateWizard::FailedLoad(const PackageLoad& load) const
{
    WelcomeState state;
    // A package that was found but failed to load is shown as damaged; one not found at all is
    // shown as missing.
    state.kind = load.found ? WelcomeState::Kind::Damaged : WelcomeState::Kind::NoPackage;
    state.path = load.path;
    state.message = load.message;
    return state;
}

WelcomeState UpdateWizard::Start()
{
    RunContext& context = m_setup.context;
    const ReleaseProbe probe = ProbeDeviceRelease(context.hid, context.clock);
    PackageLoad load = Load(probe.releaseText);
    WelcomeState state = load ? Use(std::move(load), KindOf(probe)) : FailedLoad(load);
    // With no device found, the note asks for one, or says why the HID layer failed to start when
    // it did.
    if (!probe.found) {
        const std::string hidFailure = m_setup.context.hid.StartFailure();
        state.note = hidFailure.empty() ? std::string(kMsgConnectDevice) : HidServiceFailedText(hidFailure);
    }
    // The installed program's own folder is no place for a package: without
    // a file or folder named, a missing package is simply asked for.
    state.messageFirst = !(m_setup.installed && m_setup.places.choice.empty());
    // In a program that cannot stay on the page, a load failure ends the run at once as
    // PackageLoadFailed, and no records are written.
    if (state.kind != WelcomeState::Kind::Loaded) {
        m_welcome = state;
        if (!m_setup.canStay)
            EndWithoutRun(UpdateOutcome::PackageLoadFailed, state.message);
    }
    return state;
}

WelcomeState UpdateWizard::ChooseFile(const std::string& path)
{
    // A picked file keeps the kind of the package it replaces; a failed pick leaves the current
    // package loaded.
    PackageLoad load = Expected(LoadPackageFile(path, m_setup.context.clock.TickCount()));
    if (!load)
        return FailedLoad(load);
    return Use(std::move(load), m_loadedKind);
}

NextAnswer UpdateWizard::Next()
{
    // Wraps StepNext for programs that cannot stay on a page: a changed kind's package is shown
    // and the run goes straight on, and any answer other than GoOn or Locked ends the run.
    NextAnswer answer = StepNext();
    if (m_setup.canStay)
        return answer;
    // Example: a device of another kind was plugged in after Start. The first StepNext loads and
    // shows its package; the second finds m_loadedKind now equal and can reach GoOn, keeping the
    // first answer's welcome and adding the notice.
    if (answer.kind == NextAnswer::Kind::KindChanged && answer.welcomeChanged) {
        const WelcomeState used = answer.welcome;
        answer = StepNext();
        answer.welcome = used;
        answer.welcomeChanged = true;
        answer.notice = FlashUsingPackageText(PathToUtf8(PathFromUtf8(used.path).filename()), used.path);
    }
    if (answer.kind != NextAnswer::Kind::GoOn && answer.kind != NextAnswer::Kind::Locked)
        EndWithoutRun(answer.outcome, answer.message);
    return answer;
}

NextAnswer UpdateWizard::StepNext()
{
    RunContext& context = m_setup.context;
    NextAnswer answer;
    // Held until the run has ended, or let go when the user stays.
    auto lock = std::make_unique<UpdateLock>(m_setup.lockPath, context.diagnostics);
    if (!lock->Held()) {
        answer.kind = NextAnswer::Kind::Locked;
        answer.message = kMsgAnotherUpdateRunning;
        answer.outcome = UpdateOutcome::Locked;
        return answer;
    }
    // No device at all may be the system's fault, not the user's plug.
    if (const std::string hidFailure = context.hid.StartFailure(); !hidFailure.empty()) {
        answer.kind = NextAnswer::Kind::NoHidService;
        answer.message = HidServiceFailedText(hidFailure);
        answer.outcome = UpdateOutcome::NoHidService;
        return answer;
    }
    // The checks run in a fixed order (lock, HID layer, presence, common kind, package kind), and
    // the first that fails decides the answer and its outcome.
    if (!m_devices.IsDevicePresent()) {
        answer.kind = NextAnswer::Kind::NoDevice;
        answer.message = kMsgDeviceNotFound;
        answer.outcome = UpdateOutcome::NoDevice;
        return answer;
    }
    const std::vector<HidDeviceInfo> attached = m_devices.List();
    const std::optional<DeviceKind> kind = CommonKind(attached);
    // CommonKind gives nothing when the attached devices need different packages or command sets;
    // the message then lists each kind once.
    if (!kind) {
        answer.kind = NextAnswer::Kind::TwoKinds;
        answer.message = MixedDevicesText(KindsList(attached));
        answer.outcome = UpdateOutcome::MixedDevices;
        return answer;
    }
    // Devices plugged in since the package was chosen may take another one:
    // it is loaded and shown before anything is written.
    if (m_load && !m_load.named && *kind != m_loadedKind) {
        answer.kind = NextAnswer::Kind::KindChanged;
        PackageLoad load = Load(ReleaseTextOf(*kind));
        if (!load) {
            answer.message = load.message;
            answer.outcome = UpdateOutcome::PackageLoadFailed;
            return answer;
        }
        answer.message = KindChangedText(load.path);
        answer.welcome = Use(std::move(load), *kind);
        answer.welcomeChanged = true;
        // This is the outcome for a program that ends here; a program that stays calls Next again
        // with the new package loaded.
        answer.outcome = UpdateOutcome::PackageLoadFailed;
        return answer;
    }
    // From here the run is committed: the lock moves into the wizard for the whole run, the device
    // list and command set are fixed, and the package passes to the job, leaving m_load without
    // one.
    m_lock = std::move(lock);
    m_devices.SelectCommandSet(kind->deviceSpecific);
    m_runDevices = attached;
    m_devices.RememberDevices();
    LogRunStart(context.diagnostics, context.programName, *m_load.package, attached, m_setup.firstDeviceNumber,
                m_setup.verify);
    // The run takes the package: it is released when the run ends.
    m_job.emplace(m_devices, std::move(m_load.package));
    m_job->progress.m_verify = m_setup.verify;
    answer.kind = NextAnswer::Kind::GoOn;
    answer.message = kMsgDoNotDisturb;
    answer.warningIcon = true;
    answer.outcome = UpdateOutcome::Success;
    return answer;
}

// Fills m_end, which the face reads later: the exit code comes from ExitCodeOf, and each device's
// result is built from the devices remembered for the run.
void UpdateWizard::Finish(UpdateOutcome outcome, const std::string& message,
                          const std::optional<DeviceFailure>& failure, bool record)
{
    DiagnosticsSink& log = m_setup.context.diagnostics;
    m_end.outcome = outcome;
    m_end.exitCode = ExitCodeOf(outcome);
    m_end.results = InStepResults(m_runDevices, outcome == UpdateOutcome::Success, message, failure);
    m_end.elapsedMs = m_job ? m_job->elapsedMs : 0;
    LogDeviceResults(log, m_end.results);
    if (record)
        WriteRecords();
    // The end is on disk: the system may sleep again. Before m_bDone is
    // raised, on the device phase's thread, which took the hold.
    m_held.reset();
    m_end.logPath = log.LogPath();
    // The log pointer is offered only for a run that did not succeed and whose log holds errors.
    if (outcome != UpdateOutcome::Success && !m_end.logPath.empty() && log.HoldsErrors())
        m_end.logPointer = std::string(kSeeLogText) + m_end.logPath;
}

EndState UpdateWizard::RunDevicePhase(DevicePhaseView& view)
{
    // Whatever the device phase throws (a failed allocation, a library's
    // error) ends the run as a failed update with its message, not the
    // process in the middle of a write.
    try {
        // Sleep or a shutdown in the middle would leave the devices half
        // written: held before the first device command; Finish lets go.
        m_held = m_setup.context.hold.Take(kSystemHoldReason, m_setup.context.diagnostics);
        RunDevicePhaseSteps(view);
    } catch (const std::exception& thrown) {
        EndAfterThrow(view, thrown.what());
    } catch (...) {
        EndAfterThrow(view, "an exception of unknown type");
    }
    // An end that threw before Finish let go.
    m_held.reset();
    return m_end;
}

void UpdateWizard::SendEnd(DevicePhaseView& view)
{
    try {
        // An exception from the face must not escape here: the run is already finished, and
        // m_bDone still has to be raised afterwards.
        view.OnEnd(m_end);
    } catch (...) {
        DiagPrintf(m_setup.context.diagnostics, "ERROR: the page could not show the end\n");
    }
}

void UpdateWizard::EndAfterThrow(DevicePhaseView& view, const std::string& what)
{
    ProgressState& progress = m_job->progress;
    // If the run had already ended before the throw, that end stands and nothing is sent twice.
    if (progress.m_bDone.load())
        return;
    ComposingPage page(view);
    DiagPrintf(m_setup.context.diagnostics, "ERROR: the update stopped on an exception: %s\n", what.c_str());
    m_job->package.reset();
    m_end.statusText = kUpdateFailedText;
    // The face's own calls may be what threw: the end is kept whatever they do.
    try {
        Finish(UpdateOutcome::UpdateFailed, kMsgUpdateStopped, std::nullopt);
    } catch (...) {
        m_end.outcome = UpdateOutcome::UpdateFailed;
        m_end.exitCode = ExitCodeOf(UpdateOutcome::UpdateFailed);
    }
    progress.m_succeeded = false;
    progress.m_statusText = kUpdateFailedText;
    try {
        view.ShowMessage(kMsgUpdateStopped);
        SetStatusText(progress, page, kUpdateFailedText, 0);
    } catch (...) {
        DiagPrintf(m_setup.context.diagnostics, "ERROR: the page could not show the failure\n");
    }
    // m_bDone is raised only after the end has been sent, as on the boot-loader failure path.
    SendEnd(view);
    progress.m_bDone = 1;
}

void UpdateWizard::RunDevicePhaseSteps(DevicePhaseView& view)
{
    ComposingPage page(view);
    UpdateJob& job = *m_job;
    ProgressState& progress = job.progress;
    const std::string image =
        FindBootloaderImage(job.package ? job.package->path : std::string(), m_setup.places.programDirectory,
                            kBootloaderImageName);

    EnterPhase(progress, page, UpdatePhase::BootloaderCheck);
    SetStatusText(progress, page, kCheckingBootloaderText, 0);
    const auto refreshed = UpdateBootloader(m_devices, image, [&] {
        EnterPhase(progress, page, UpdatePhase::BootloaderRefresh);
        SetStatusText(progress, page, kRefreshingBootloaderText, 0);
    });
    // A refused or failed refresh ends the run as Bootloader. The box text is passed through
    // WithDevicePermissionHint, the package is dropped, and Finish gets the device failure if one
    // was reported.
    if (!refreshed) {
        const std::optional<DeviceFailure>& failure = refreshed.FailureIfAny();
        // Like the update's failures, the box names the device and the cause.
        view.ShowMessage(WithDevicePermissionHint(m_setup.context.hid,
                                                  FailureBoxText(kMsgBootloaderFailed, failure ? &*failure : nullptr)));
        job.package.reset();
        // Nothing was written: the page is as it was before the run.
        m_end.statusText = kProgressTitle;
        SetStatusText(progress, page, kProgressTitle, 0);
        Finish(UpdateOutcome::Bootloader, kMsgBootloaderFailed, failure);
        progress.m_succeeded = false;
        SendEnd(view);
        // The end is sent to the view before m_bDone is raised.
        progress.m_bDone = 1;
        return;
    }
    // The run starts with the reset, and the devices take seconds to come back.
    SetStatusText(progress, page, kWaitingForDevicesText, 0);
    // UpdateThreadProc gets two callbacks: the first finishes the run from the job's success flag
    // and its recorded failure, and the second sends the end to the view.
    UpdateThreadProc(&page, job, [&] {
        m_end.statusText = progress.m_statusText;
        // With no failure recorded, an empty RunFailure gives Finish an empty message and no
        // device.
        const RunFailure failure = job.failure.value_or(RunFailure{});
        Finish(progress.m_succeeded.load() ? UpdateOutcome::Success : UpdateOutcome::UpdateFailed, failure.message,
               failure.device);
    }, [&] { SendEnd(view); });
}

void UpdateWizard::EndWithoutRun(UpdateOutcome outcome, const std::string& message)
{
    // A run that never reached the devices lists those attached now, so the results and records
    // still name each device.
    if (m_runDevices.empty())
        m_runDevices = m_devices.List();
    // A failed load never reached Use, so the file name is taken from the welcome page's path when
    // there is one.
    if (m_facts.fileName.empty() && !m_welcome.path.empty())
        m_facts.fileName = PathToUtf8(PathFromUtf8(m_welcome.path).filename());
    // Records are kept for every ending except a package that failed to load.
    Finish(outcome, message, std::nullopt, outcome != UpdateOutcome::PackageLoadFailed);
}

// One whole line per device, on disk before the result is shown: a crash
// afterwards loses no finished record.
void UpdateWizard::WriteRecords()
{
    const RecordsSettings& settings = m_setup.records;
    // An empty path turns records off.
    if (settings.path.empty())
        return;
    // One timestamp serves every line of this end, so all devices of the run share the same time
    // and offset.
    const int64_t now = m_setup.context.clock.UtcSeconds();
    for (const DeviceResult& result : m_end.results) {
        DeviceRecord record;
        record.timeUtc = now;
        record.utcOffsetMinutes = UtcOffsetMinutes(now);
        record.station = settings.station;
        // A device without a location is recorded by its path.
        record.location = result.device.location.empty() ? result.device.path : result.device.location;
        if (!result.device.serialNumber.empty())
            record.serial = result.device.serialNumber;
        record.release = ReleaseNumberText(result.device.releaseNumber);
        record.packageFile = m_facts.fileName;
        record.packageSha256 = m_facts.sha256;
        record.firmwareVersion = m_facts.firmwareVersion;
        record.voiceVersion = m_facts.voiceVersion;
        record.dataVersion = m_facts.dataVersion;
        record.updateTime = m_facts.updateTime;
        record.verify = m_setup.verify;
        record.result = result.kind == DeviceResultKind::Updated ? kResultSuccess
                        : result.kind == DeviceResultKind::Stopped ? kResultStopped
                                                                     : kResultFailed;
        // Example: in a failed run with exit code 4 where one device still updated, that device
        // records 0 and the others record 4.
        record.exitCode = result.kind == DeviceResultKind::Updated ? 0 : m_end.exitCode;
        record.message = result.kind == DeviceResultKind::Stopped ? StoppedByText(result.cause) : result.message;
        record.durationMs = m_end.elapsedMs;
        record.attempt = settings.attempt;
        // The first failed append stops the loop, so later devices get no line; the warning
        // reaches the face through m_end.
        if (const std::optional<AppendFailure> failure = AppendRecordLine(settings.path, EncodeRecordLine(record))) {
            DiagPrintf(m_setup.context.diagnostics, "ERROR: no record kept: %s\n", failure->Text().c_str());
            m_end.recordsWarning = RecordsNotKeptText(failure->Text());
            return;
        }
    }
}
