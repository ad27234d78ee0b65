/*
 * Shows a watch through LiveLines: each started device appends a Watched entry whose index is its
 * handle for later calls, and entries are never removed, so finished devices stay counted. Every
 * call locks the mutex, updates a row or a state, then either redraws the in-progress rows and the
 * count line or, without a terminal, prints plain lines. Results of ended devices are printed
 * above and scroll away.
 */
#include "cli/terminal/WatchDisplay.h"

#include <algorithm>

#include "texts/DisplayWidth.h"
#include "texts/UserTexts.h"

WatchDisplay::WatchDisplay(std::FILE* out, bool interactive) : m_lines(out, interactive)
{
    // On a terminal the count line is drawn at once, all zeros; Draw does nothing otherwise.
    std::lock_guard lock(m_mutex);
    m_lines.Draw(LinesLocked());
}

std::string WatchDisplay::CountLine() const
{
    auto count = [&](State state) {
        return std::count_if(m_devices.begin(), m_devices.end(),
                             [&](const Watched& device) { return device.state == state; });
    };
    return WatchCountText(static_cast<int>(count(State::Updated)), static_cast<int>(count(State::Failed)),
                          static_cast<int>(count(State::InProgress)));
}

std::vector<std::string> WatchDisplay::LinesLocked() const
{
    // Only devices in progress set the padding, so a long location stops widening it once its
    // device ends.
    int locationWidth = 0;
    for (const Watched& device : m_devices)
        if (device.state == State::InProgress)
            locationWidth = std::max(locationWidth, DisplayWidth(device.row.Location()));
    const int columns = m_lines.Columns();
    // The rows that fit above the count line; a line counts the others.
    const int inProgress = static_cast<int>(std::count_if(
        m_devices.begin(), m_devices.end(), [](const Watched& device) { return device.state == State::InProgress; }));
    const int most = m_lines.MostLines() - 1;
    // When they do not fit, one more row gives way to the hidden-devices line: most 5 with 7 in
    // progress shows 4 rows, that line and the count.
    const int shown = inProgress <= most ? inProgress : most - 1;
    std::vector<std::string> lines;
    for (const Watched& device : m_devices)
        if (device.state == State::InProgress && static_cast<int>(lines.size()) < shown)
            lines.push_back(device.row.Line(columns, locationWidth));
    if (shown < inProgress)
        lines.push_back(HiddenDevicesText(inProgress - shown, inProgress - shown));
    lines.push_back(CountLine());
    return lines;
}

int WatchDisplay::Started(const std::string& location)
{
    std::lock_guard lock(m_mutex);
    m_devices.push_back(Watched{DeviceRow(location)});
    if (m_lines.Interactive())
        m_lines.Draw(LinesLocked());
    else
        m_lines.PrintAbove(CountLine(), {});
    return static_cast<int>(m_devices.size()) - 1;
}

void WatchDisplay::Ended(int device, bool succeeded, const std::string& result)
{
    std::lock_guard lock(m_mutex);
    Watched& watched = m_devices[device];
    watched.state = succeeded ? State::Updated : State::Failed;
    // The state is set first, so the ended device's row is gone from the lines drawn below its
    // result; without a terminal only the result prints, then the count.
    m_lines.PrintAbove(watched.row.Labelled(result), LinesLocked());
    if (!m_lines.Interactive())
        m_lines.PrintAbove(CountLine(), {});
}

void WatchDisplay::PrintLine(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_lines.PrintAbove(text, LinesLocked());
}

void WatchDisplay::OnProgress(int device, const ProgressEvent& event)
{
    std::lock_guard lock(m_mutex);
    std::string plain;
    if (!m_devices[device].row.Take(event, &plain))
        return;
    if (m_lines.Interactive())
        m_lines.Draw(LinesLocked());
    else if (!plain.empty())
        m_lines.PrintAbove(plain, {});
}

void WatchDisplay::PrintMessage(int device, const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_lines.PrintAbove(m_devices[device].row.Location() + ": " + text, LinesLocked());
}

void WatchDisplay::Finish()
{
    std::lock_guard lock(m_mutex);
    m_lines.Draw(LinesLocked());
}
