#include "texts/FittedTable.h"

#include <algorithm>
#include <utility>

#include "texts/DisplayWidth.h"
#include "platform/Utf8.h"

namespace {

using Row = std::vector<std::string>;

constexpr int kLeftOut = -1;

// The width of each column (kLeftOut for one left out) and the gap between two.
struct Fit {
    std::vector<int> widths;
    int gap = 1;
};

// The columns fitted with the first `drops` columns of the layout's
// dropOrder left out; `fits` tells whether the flexible column got the room
// it wants.
Fit Fitted(const TableLayout& layout, const std::vector<int>& natural, int usable, size_t drops, bool* fits)
{
    Fit fit;
    fit.gap = layout.gap;
    std::vector<int>& widths = fit.widths;
    widths = natural;
    for (size_t d = 0; d < drops; ++d)
        widths[static_cast<size_t>(layout.dropOrder[d])] = kLeftOut;
    const auto others = [&] {
        int sum = -fit.gap;
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] != kLeftOut)
                sum += fit.gap + (static_cast<int>(c) == layout.flexible ? 0 : widths[c]);
        return sum;
    };
    int& flexible = widths[static_cast<size_t>(layout.flexible)];
    const int wanted = std::min(flexible, layout.flexibleWanted);
    // The gaps narrow, then the columns in their order, down to their
    // headings' width, until the flexible one has room.
    if (layout.narrowGap >= 0 && usable - others() < wanted)
        fit.gap = std::min(fit.gap, layout.narrowGap);
    for (int c : layout.shrinkOrder) {
        const int room = usable - others();
        if (room >= wanted || widths[static_cast<size_t>(c)] == kLeftOut)
            continue;
        const int heading = DisplayWidth(layout.columns[static_cast<size_t>(c)].heading);
        widths[static_cast<size_t>(c)] = std::max(heading, widths[static_cast<size_t>(c)] - (wanted - room));
    }
    *fits = usable - others() >= wanted;
    const int heading = DisplayWidth(layout.columns[static_cast<size_t>(layout.flexible)].heading);
    flexible = std::max(heading, std::min(flexible, usable - others()));
    return fit;
}

Fit Widths(const TableLayout& layout, const std::vector<Row>& rows, int usable)
{
    const size_t count = layout.columns.size();
    std::vector<int> natural(count);
    for (size_t c = 0; c < count; ++c) {
        natural[c] = DisplayWidth(layout.columns[c].heading);
        for (const Row& row : rows)
            natural[c] = std::max(natural[c], DisplayWidth(row[c]));
        if (usable > 0)
            natural[c] = std::min(natural[c], layout.columns[c].limit);
    }
    if (usable <= 0)
        return Fit{natural, layout.gap};
    // Columns are left out, one more at a time, only when giving up width
    // leaves the flexible column too narrow; those kept keep what they can.
    for (size_t drops = 0;; ++drops) {
        bool fits = false;
        Fit fit = Fitted(layout, natural, usable, drops, &fits);
        if (fits || drops == layout.dropOrder.size())
            return fit;
    }
}

std::string Line(const TableLayout& layout, const Row& row, const Fit& fit, int usable)
{
    const std::string gap(static_cast<size_t>(fit.gap), ' ');
    size_t last = row.size();
    while (last > 0 && fit.widths[last - 1] == kLeftOut)
        --last;
    std::string line;
    bool first = true;
    for (size_t c = 0; c < last; ++c) {
        const int width = fit.widths[c];
        if (width == kLeftOut)
            continue;
        const std::string cell = ClipMarked(row[c], width);
        const std::string padding(static_cast<size_t>(std::max(0, width - DisplayWidth(cell))), ' ');
        if (!std::exchange(first, false))
            line += gap;
        if (layout.columns[c].rightAligned)
            line += padding + cell;
        else
            line += c + 1 == last ? cell : cell + padding;
    }
    // Only a terminal too narrow for the headings gets here.
    return (usable > 0 ? ClipMarked(line, usable) : line) + "\n";
}

} // namespace

std::string PrintableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Char c = NextUtf8Char(text);
        if (c.valid && IsControlCharacter(c.codePoint))
            out += ' ';
        else
            out.append(text.substr(0, c.length));
        text.remove_prefix(c.length);
    }
    return out;
}

std::string FitTable(const TableLayout& layout, std::vector<Row> rows, int columns)
{
    const int usable = columns > 0 ? columns - 1 : 0;
    for (Row& row : rows) {
        row.resize(layout.columns.size());
        for (std::string& cell : row)
            cell = PrintableText(cell);
    }
    const Fit fit = Widths(layout, rows, usable);
    Row heading;
    for (const TableColumn& column : layout.columns)
        heading.push_back(column.heading);
    std::string table = Line(layout, heading, fit, usable);
    for (const Row& row : rows)
        table += Line(layout, row, fit, usable);
    return table;
}
