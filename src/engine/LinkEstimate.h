#pragma once
// The time an update still needs, worked out from the link before any rate
// can be measured: the reports still to go at the link's report period, the
// sectors still to erase, and the control blocks and end still to come. The
// rate measured in the run then corrects it little by little, so that the
// estimate is near the truth from the first second and does not jump when an
// area's erase begins.

#include <cstdint>

struct PackageLayout;
struct ProgressState;

// A full-speed HID interrupt endpoint moves one 64-byte report per 1 ms
// frame: a step (1 KiB to or from one device) is 16 reports.
inline constexpr uint32_t kLinkReportMs = 1;
inline constexpr uint32_t kLinkMsPerStep = 16 * kLinkReportMs;
// How long the device's flash takes to erase one 4 KiB sector.
inline constexpr uint32_t kLinkEraseMsPerSector = 34;
// How much link time must have gone before the measured rate counts as much
// as the link's own: the measured rate is weighed in as (elapsed + this) /
// (link time done + this).
inline constexpr uint32_t kLinkPriorMs = 2000;

// Erasing `sectors` on each of `devices`: the erase and read commands, the
// handshake page's four reports, and the erase itself.
uint64_t LinkEraseMs(uint32_t sectors, uint32_t devices);
// Writing one control block (one page) to each of `devices`, and reading it
// back when `verify`.
uint64_t LinkBlockMs(uint32_t devices, bool verify);

// Plans the estimate of the programming about to start: `layout`'s areas on
// `devices`, then the two control blocks and the end. The progress's steps
// (m_progressTotal) must already be set.
void PlanLinkEstimate(ProgressState& progress, const PackageLayout& layout, uint32_t devices);
// An erase of `ms` (from LinkEraseMs) or a control block's write (from
// LinkBlockMs) is done.
void TakeLinkEraseDone(ProgressState& progress, uint64_t ms);
void TakeLinkBlockDone(ProgressState& progress, uint64_t ms);

// The link time of the work still to do.
uint64_t LinkLeftMs(const ProgressState& progress);
// The estimate at `elapsedMs` since programming began: the link time left,
// scaled by how much slower (or faster) the run has been than the link so far.
uint32_t LinkEstimateMs(const ProgressState& progress, uint32_t elapsedMs);
