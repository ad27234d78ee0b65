/*
 * Shows the rows of a parallel update through LiveLines, each device's DeviceRow fed by its
 * worker's reports under one mutex. Every entry point locks, updates a row or done flag, then
 * rebuilds the lines with LinesLocked and redraws them or prints above them. Nothing is drawn
 * until a report has changed a row; without a terminal only new areas, statuses, messages and
 * lines are printed.
 */
#include "cli/terminal/ParallelDisplay.h"

#include <algorithm>

#include "texts/DisplayWidth.h"
#include "texts/UserTexts.h"

ParallelDisplay::ParallelDisplay(std::FILE* out, bool interactive, const std::vector<std::string>& locations)
    : m_lines(out, interactive)
{
    for (const std::string& location : locations) {
        m_rows.emplace_back(location);
        m_done.push_back(false);
        // The widest location, in display columns, pads every row.
        m_locationWidth = std::max(m_locationWidth, DisplayWidth(location));
    }
}

std::vector<std::string> ParallelDisplay::LinesLocked() const
{
    if (!m_shown)
        return {};
    const int columns = m_lines.Columns();
    std::vector<std::string> lines;
    const size_t most = static_cast<size_t>(m_lines.MostLines());
    if (m_rows.size() <= most) {
        for (const DeviceRow& row : m_rows)
            lines.push_back(row.Line(columns, m_locationWidth));
        return lines;
    }
    // More devices than the terminal has rows: those at work first, then
    // those still to start, then those done, and a line counts what is left
    // out; the table at the end has every one.
    std::vector<size_t> order;
    // Rank 0 has reported and is not done, 1 has not reported yet, 2 is done; the three passes
    // keep the devices' own order within each rank.
    for (int rank = 0; rank < 3; ++rank)
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const int own = m_done[i] ? 2 : m_rows[i].Reported() ? 0 : 1;
            if (own == rank)
                order.push_back(i);
        }
    int hiddenWorking = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        // Rows take most - 1 lines, leaving the last for the count: 10 devices with most 6 show 5
        // rows and count 5 left out.
        if (k + 1 < most)
            lines.push_back(m_rows[i].Line(columns, m_locationWidth));
        else if (!m_done[i])
            ++hiddenWorking;
    }
    lines.push_back(HiddenDevicesText(static_cast<int>(m_rows.size() - (most - 1)), hiddenWorking));
    return lines;
}

void ParallelDisplay::DeviceDone(int device)
{
    std::lock_guard lock(m_mutex);
    m_done[device] = true;
    // Without a terminal a finished device prints nothing here.
    if (m_lines.Interactive() && m_shown)
        m_lines.Draw(LinesLocked());
}

void ParallelDisplay::OnProgress(int device, const ProgressEvent& event)
{
    std::lock_guard lock(m_mutex);
    std::string plain;
    if (!m_rows[device].Take(event, &plain))
        return;
    m_shown = true;
    if (m_lines.Interactive())
        m_lines.Draw(LinesLocked());
    else if (!plain.empty())
        m_lines.PrintAbove(plain, {});
}

void ParallelDisplay::PrintMessage(int device, const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_lines.PrintAbove(m_rows[device].Location() + ": " + text, LinesLocked());
}

void ParallelDisplay::PrintLine(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_lines.PrintAbove(text, LinesLocked());
}

void ParallelDisplay::Finish()
{
    // The rows stay as they were last drawn.
}
