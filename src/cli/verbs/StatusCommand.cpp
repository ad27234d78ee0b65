// kt7-flash status: what each attached device holds, read from its control
// blocks. The decisions are the bench run's; this prints them.

#include <cstdio>
#include <string>

#include "cli/json/StatusJson.h"
#include "cli/terminal/ConsoleColumns.h"
#include "cli/terminal/DeviceTables.h"
#include "cli/verbs/Commands.h"
#include "records/JsonText.h"
#include "wizard/BenchRun.h"


int RunStatusCommand(const CliOptions& options, RunContext& context, const PackagePlaces& places,
                     const std::string& lockPath)
{
    BenchOptions reading;
    reading.expectedSha256 = options.expectedSha256;
    BenchRun bench(BenchKind::Status, context, places, lockPath, reading);
    const BenchStart start = bench.Start();
    if (start.kind == BenchStart::Kind::Locked) {
        context.prompter.ShowMessage(start.message);
        return start.exitCode;
    }
    if (start.kind == BenchStart::Kind::NoDevice) {
        std::printf("%s\n", options.json ? "[]" : start.message.c_str());
        return start.exitCode;
    }
    // Its package's trouble is said as soon as it is known; the table, whose
    // columns fit every row, once all are read.
    const StatusEnd end = bench.ReadStatus([&](const StatusRow& row) {
        if (!row.message.empty())
            context.prompter.ShowMessage(row.message);
    });
    if (!options.json)
        std::printf("%s", StatusTable(end.rows, ConsoleColumns(fileno(stdout))).c_str());
    if (options.json) {
        nlohmann::ordered_json json = nlohmann::ordered_json::array();
        for (size_t i = 0; i < end.rows.size(); ++i)
            json.push_back(StatusJson(static_cast<int>(i), end.rows[i].status));
        std::printf("%s\n", JsonText(json).c_str());
    }
    return end.exitCode;
}
