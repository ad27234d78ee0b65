/*
 * Keeps one device's last percent, area and status from its reports and lays them out as a
 * terminal row: Take updates that state and picks a log line, and Line renders it.
 */
#include "cli/terminal/DeviceRow.h"

#include "cli/terminal/ProgressLine.h"
#include "texts/DisplayWidth.h"
#include "texts/UserTexts.h"

bool DeviceRow::Take(const ProgressEvent& event, std::string* plainLine)
{
    plainLine->clear();
    // A new percent alone changes the row but gives no plain line.
    bool changed = event.percent != m_percent;
    m_percent = event.percent;
    if (event.change == ProgressEvent::Change::Area && event.areaText != m_area) {
        m_area = event.areaText;
        changed = true;
        if (!m_area.empty())
            *plainLine = Labelled(m_area);
    } else if (event.change == ProgressEvent::Change::Status && event.statusText != m_status) {
        // A wait counted down a second at a time is one line in a log, as
        // its percent would be.
        const bool countingDown =
            m_status.starts_with(kWaitingForDevicesText) && event.statusText.starts_with(kWaitingForDevicesText);
        m_status = event.statusText;
        changed = true;
        // Successive countdown texts replace the status on the row, but only the first of them
        // reaches the log.
        if (!m_status.empty() && !countingDown)
            *plainLine = Labelled(m_status);
    }
    return changed;
}

std::string DeviceRow::Line(int columns, int locationWidth) const
{
    // Before any report the row is just its location, with no bar.
    if (m_percent < 0)
        return ClipToWidth(m_location, columns - 1);
    const std::string head = PadToWidth(m_location, locationWidth) + "  ";
    const std::string line = head + LayoutProgressLine(columns - DisplayWidth(head), m_percent, m_area, m_status);
    return ClipToWidth(line, columns - 1);
}
