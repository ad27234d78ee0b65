#include "cli/terminal/DeviceTables.h"

#include "texts/FittedTable.h"
#include "texts/UserTexts.h"

namespace {

std::string OrDash(const std::string& text)
{
    return text.empty() ? "-" : text;
}

enum ListColumn { kListIndexColumn, kListLocation, kListSerial, kListRelease, kListPackage, kListCommandsColumn, kListPathColumn };

// Where each device is, which one it is and what it takes come first; its
// system path, which only a developer reads, takes what is left, the serial
// number giving up width for it to show a short path whole.
const TableLayout& ListLayout()
{
    static const TableLayout layout{{
                                        {kListIndex, 4, true},
                                        {kTableLocation, 16},
                                        {kTableSerial, 20},
                                        {kTableRelease, 6},
                                        {kTablePackage, 20},
                                        {kListCommands, 10},
                                        {kListPath},
                                    },
                                    2,
                                    kListPathColumn,
                                    14,
                                    {kListSerial, kListPackage}};
    return layout;
}

enum StatusColumn { kStatusLocation, kStatusSerial, kStatusRelease, kStatusPackage, kStatusVerdict };

// What it holds takes the rest of the line: the package and the serial
// number give up width before it is cut short.
const TableLayout& StatusLayout()
{
    static const TableLayout layout{{
                                        {kTableLocation, 16},
                                        {kTableSerial, 20},
                                        {kTableRelease, 6},
                                        {kTablePackage, 16},
                                        {kStatusHeading},
                                    },
                                    2,
                                    kStatusVerdict,
                                    44,
                                    {kStatusPackage, kStatusSerial}};
    return layout;
}

} // namespace

std::string ListTable(const std::vector<ListedDevice>& devices, int columns)
{
    std::vector<std::vector<std::string>> rows;
    for (const ListedDevice& listed : devices) {
        const DeviceView& device = listed.device;
        rows.push_back({std::to_string(listed.index), OrDash(device.location), OrDash(device.serial), device.release,
                        listed.package, listed.firstCommand + "-" + listed.lastCommand, device.path});
    }
    return FitTable(ListLayout(), std::move(rows), columns);
}

std::string StatusTable(const std::vector<StatusRow>& rows, int columns)
{
    std::vector<std::vector<std::string>> cells;
    for (const StatusRow& row : rows) {
        const DeviceView device = ViewOf(row.status.device);
        const std::string package = StatusPackageFile(row.status);
        cells.push_back({device.where, OrDash(device.serial), device.release,
                         columns > 0 ? PackageColumnText(package) : package, row.verdict});
    }
    return FitTable(StatusLayout(), std::move(cells), columns);
}
