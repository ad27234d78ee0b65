// How true the status line's time estimate is: a whole update at USB speed
// on the simulator, on a virtual clock (so it takes no real time), noting at
// 10 %, 50 % and 90 % the estimate the line shows, the design's fixed-rate
// estimate, and the time that then actually remained; and the most the shown
// estimate ever rose between two status lines, as a share of the whole run.
// A 512 KiB and a 2 MiB package, one device and four in step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ProgressPage.h"
#include "engine/UpdateJob.h"
#include "engine/UpdateRun.h"
#include "hid/DeviceSet.h"
#include "package/MapImage.h"
#include "package/PackageParser.h"
#include "package/PackageWriter.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"
#include "sim/SimConfig.h"
#include "sim/SimulatedBackend.h"

namespace {

struct Sample {
    uint64_t atMs = 0;
    int percent = 0;
    uint32_t shownMs = 0;
    uint32_t designMs = 0;
};

class SamplingPage final : public ProgressPage {
public:
    SamplingPage(VirtualClock& clock, const ProgressState& progress) : m_clock(clock), m_progress(progress) {}
    void OnProgress(const ProgressReport& event) override
    {
        if (event.change == ProgressReport::Change::Status)
            samples.push_back({m_clock.NowMs(), event.percent, event.remainMs, m_progress.m_nRemainMs});
    }
    void ShowMessage(const std::string&, const DeviceFailure*) override { failed = true; }

    std::vector<Sample> samples;
    bool failed = false;

private:
    VirtualClock& m_clock;
    const ProgressState& m_progress;
};

// The demo's package (kib 512): 160 KiB of main program and of voice, 192 KiB
// of map; or (kib 2048) 512 KiB of each and 1 MiB of map.
std::shared_ptr<const LoadedPackage> DemoPackage(int kib)
{
    const size_t unit = kib == 2048 ? 512 * 1024 : 160 * 1024;
    const size_t map = kib == 2048 ? 1024 * 1024 : 192 * 1024;
    auto bytes = [](size_t length, uint8_t seed) {
        std::vector<uint8_t> data(length);
        for (size_t i = 0; i < length; ++i)
            data[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
        return data;
    };
    PackageSpec contents;
    contents.main = PackageArea{bytes(unit, 1), 0x40010000u, "V112"};
    contents.voice = PackageArea{bytes(unit, 2), 0x40100000u, "V205"};
    contents.map = PackageArea{bytes(map, 3), 0x40200000u, "D318"};
    contents.mapScrambleLength = 4096;
    contents.keyBlock = MakeKeyBlock(7);
    const std::vector<uint8_t> file = BuildPackageFile(contents);
    auto package = std::make_shared<LoadedPackage>();
    if (ParsePackageFile(file.data(), file.size(), MakeMapRandomBlock(1), package.get()))
        return nullptr;
    return package;
}

void BM_EstimateAgainstTheTimeLeft(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const int kib = static_cast<int>(state.range(1));
    for (auto _ : state) {
        VirtualClock clock;
        SimConfig config;
        std::string error;
        ParseSimConfig("timing=usb;devices=" + std::to_string(devices), &config, &error);
        SimulatedBackend backend(config, clock);
        NullDiagnostics log;
        DeviceSet set(backend, clock, log);
        set.IsDevicePresent();
        UpdateJob job(set, DemoPackage(kib));
        SamplingPage page(clock, job.progress);
        UpdateThreadProc(&page, job);
        if (page.failed || !job.progress.m_succeeded.load()) {
            state.SkipWithError("update failed");
            return;
        }
        const uint64_t endMs = clock.NowMs();
        state.counters["total_s"] = static_cast<double>(endMs) / 1000.0;
        double rise = 0;
        for (size_t i = 1; i < page.samples.size(); ++i) {
            const double up = double(page.samples[i].shownMs) - double(page.samples[i - 1].shownMs);
            rise = std::max(rise, up / double(endMs));
        }
        state.counters["max_rise_pct"] = 100.0 * rise;
        for (int mark : {10, 50, 90}) {
            for (const Sample& sample : page.samples) {
                if (sample.percent < mark)
                    continue;
                const std::string at = std::to_string(mark);
                state.counters["left_s_at_" + at] = static_cast<double>(endMs - sample.atMs) / 1000.0;
                state.counters["shown_s_at_" + at] = sample.shownMs / 1000.0;
                state.counters["design_s_at_" + at] = sample.designMs / 1000.0;
                state.counters["ratio_at_" + at] = endMs > sample.atMs ? double(sample.shownMs) / double(endMs - sample.atMs) : 0;
                break;
            }
        }
    }
}
BENCHMARK(BM_EstimateAgainstTheTimeLeft)
    ->ArgNames({"devices", "kib"})
    ->ArgsProduct({{1, 4}, {512, 2048}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
