#pragma once
// The whole update as the worker thread runs it.

#include <functional>

#include "engine/RunFailure.h"

class ProgressPage;
struct UpdateJob;

// The worker's routine: times RunUpdate, puts the outcome on the status line
// and in the job's m_succeeded, keeps in `job` why a failure happened and how
// long the run took, and raises the job's m_bDone as its last act.
// `beforeDone`, when given, runs once the outcome is known (m_succeeded,
// m_statusText and the job's failure are set) and before the page is told it;
// `afterShown`, once the page shows the outcome and before m_bDone.
void UpdateThreadProc(ProgressPage* page, UpdateJob& job, const std::function<void()>& beforeDone = {},
                      const std::function<void()>& afterShown = {});

// Presence, reset and re-attach wait, area programming, the two control
// blocks, end command; releases the job's package whatever happens. Done,
// or the failure that stopped it.
RunStatus RunUpdate(UpdateJob& job, ProgressPage& page);
