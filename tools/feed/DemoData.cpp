/*
 * Fills a feed database with one day of demo rows from two fixed tables: eight updates and four
 * virus alerts. Each row's stamp is the given Day, a space and the table's time, and AddDemoDay
 * reports how many rows of each kind it handed to the database.
 */
#include "feed/DemoData.h"

#include <vector>

namespace zz {

namespace {

struct DemoUpdate {
    const char* Time;
    int Alert;
    const char* Title;
    // Passed as AddUpdate's second argument beside the row.
    std::vector<std::int64_t> OSIDs;
};

struct DemoVirus {
    const char* Time;
    int Alert;
    const char* Title;
};

// Two updates at each severity from 4 down to 1, in time order.
const std::vector<DemoUpdate> Updates{
    {"07:12:00",
     4,
     "Buffer overrun in the RPC interface could allow remote code execution",
     {4, 5, 6, 7, 8, 9, 10, 11}},
    {"08:05:00", 4, "Cumulative security update for the web browser", {1, 2, 3, 6, 9, 10, 11}},
    {"09:30:00", 3, "Flaw in the Help and Support Center could allow code execution", {9, 10}},
    {"10:45:00",
     3,
     "Unchecked buffer in the Messenger service could allow code execution",
     {4, 5, 6, 7, 8, 9, 10, 11}},
    {"11:20:00",
     2,
     "Vulnerability in the media player could allow information disclosure",
     {1, 2, 3, 6, 9, 10}},
    {"13:10:00",
     2,
     "Certificate validation flaw could allow spoofing of secure sites",
     {6, 7, 8, 9, 10, 11}},
    {"14:40:00", 1, "Weakness in the Telnet service could allow denial of service", {5, 7, 8, 11}},
    {"16:15:00", 1, "Update for the print spooler fixes a rare service crash", {4, 6, 9, 10}},
};

// One virus alert per severity, 4 down to 1.
const std::vector<DemoVirus> Viruses{
    {"07:50:00", 4, "W32.Nordlicht.Worm spreads through the RPC interface flaw"},
    {"10:05:00", 3, "W32.Pelikan@mm mass-mailing worm sends itself as a zip attachment"},
    {"12:35:00", 2, "VBS.Grauspecht script arrives in shared network folders"},
    {"15:25:00", 1, "Trojan.Kettle opens a back door on port 4711"},
};

} // namespace

DemoCounts AddDemoDay(FeedDatabase& Db, const std::string& Day) {
    DemoCounts Counts;
    for (const DemoUpdate& U : Updates) {
        // Day is not checked: a time such as "07:12:00" is appended after a space to whatever text
        // it holds.
        Db.AddUpdate({U.Title, U.Alert, Day + " " + U.Time, std::nullopt}, U.OSIDs);
        ++Counts.Updates;
    }
    for (const DemoVirus& V : Viruses) {
        Db.AddVirus({V.Title, V.Alert, Day + " " + V.Time, std::nullopt});
        ++Counts.Viruses;
    }
    return Counts;
}

} // namespace zz
