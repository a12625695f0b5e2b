/*
 * Prints, as one JSON object, the two SQL texts built from a directory's alert options and a queue
 * file's records, without sending them. The queue is the file named by --queue, or else the day's
 * file, where --date picks the day and today is the default. The date is checked before the
 * directory is touched.
 */
#include "inspect/QueriesCommand.h"

#include "alerts/QueryBuilder.h"
#include "alerts/QueueFile.h"
#include "inspect/JsonOutput.h"
#include "inspect/QueueRecords.h"
#include "platform/LocalDate.h"
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

namespace zz {

namespace {

// Exactly YYYY-MM-DD, and a day of the calendar.
std::chrono::year_month_day ParseDate(std::string_view Text) {
    // The cast keeps bytes above 127 from reaching std::isdigit as negative values.
    const auto IsDigit = [](char C) { return std::isdigit(static_cast<unsigned char>(C)) != 0; };
    // Reads only digits that Shaped has already checked, so no sign or overflow arises: month
    // digits 07 give 7.
    const auto Number = [&](std::size_t From, std::size_t Length) {
        int Value = 0;
        for (const char C : Text.substr(From, Length))
            Value = Value * 10 + (C - '0');
        return Value;
    };
    const bool Shaped = Text.size() == 10 && Text[4] == '-' && Text[7] == '-' &&
                        std::all_of(Text.begin(), Text.begin() + 4, IsDigit) &&
                        std::all_of(Text.begin() + 5, Text.begin() + 7, IsDigit) &&
                        std::all_of(Text.begin() + 8, Text.end(), IsDigit);
    if (Shaped) {
        const std::chrono::year_month_day Date{std::chrono::year(Number(0, 4)),
                                               std::chrono::month(Number(5, 2)),
                                               std::chrono::day(Number(8, 2))};
        // Rejects what Shaped lets through but the calendar lacks, such as month 13 or day 31 in a
        // 30-day month.
        if (Date.ok())
            return Date;
    }
    throw EUsageError("--date \"" + std::string(Text) + "\" is not a date YYYY-MM-DD");
}

} // namespace

int InspectQueries(const TCommandLine& Args) {
    const auto QueueFile = Args.Option("queue");
    const auto Date = Args.Option("date");
    if (QueueFile && Date)
        throw EUsageError("--queue and --date cannot be given together");
    const auto Day = Date ? ParseDate(*Date) : LocalToday();
    InitPathsAt(Args.Required("dir"));
    const TAlertOptions Options = ReadAlertOptions();
    // A file named by --queue must exist, while a missing day's file is read as an empty queue.
    const TAlertsQueue Queue = QueueFile
                                   ? ReadQueueRecords(*QueueFile, TMissingQueue::Fails)
                                   : ReadQueueRecords(GetQueueFileName(Day), TMissingQueue::Empty);
    TJson Document;
    Document["UpdatesSQL"] = BuildUpdatesSQL(Options, Queue);
    Document["VirusSQL"] = BuildVirusSQL(Options, Queue);
    PrintJson(Document);
    return 0;
}

} // namespace zz
