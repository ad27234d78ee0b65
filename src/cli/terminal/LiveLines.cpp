#include "cli/terminal/LiveLines.h"

#include <algorithm>

#include "cli/terminal/TerminalWidth.h"
#include "texts/DisplayWidth.h"

int LiveLines::Columns() const
{
    return TerminalColumns(fileno(m_out));
}

int LiveLines::MostLines() const
{
    return std::max(2, TerminalRows(fileno(m_out)) - 2);
}

void LiveLines::Erase()
{
    // Up to the first line drawn, and everything below it away, including
    // whatever the terminal echoed there meanwhile.
    if (m_drawn > 0)
        std::fprintf(m_out, "\x1b[%zuA\r\x1b[J", m_drawn);
    m_drawn = 0;
}

void LiveLines::Draw(const std::vector<std::string>& lines)
{
    if (!m_interactive)
        return;
    Erase();
    const int width = Columns() - 1;
    // Its owner fits what it draws; whatever is past the terminal's foot is
    // left out rather than scrolled into the scroll-back.
    const size_t count = std::min(lines.size(), static_cast<size_t>(MostLines()));
    for (size_t i = 0; i < count; ++i)
        std::fprintf(m_out, "%s\n", ClipToWidth(lines[i], width).c_str());
    m_drawn = count;
    std::fflush(m_out);
}

void LiveLines::PrintAbove(const std::string& text, const std::vector<std::string>& lines)
{
    if (m_interactive)
        Erase();
    std::fprintf(m_out, "%s\n", text.c_str());
    if (m_interactive)
        Draw(lines);
    else
        std::fflush(m_out);
}
