/*
 * Writes each statement's log entry as one JSON object per line to a file opened for appending,
 * flushing after every line. Write builds the object from the entry's kind, optional text and
 * handle, its results, error and cancel flag. Result rows pass through LoggedOrder, so a result
 * holding ID, Title and Alert logs just those three columns in that order. The column names come
 * from the first result alone. LocalTimestamp supplies the time and ToJson the cell values.
 */
#include "feed/StatementLog.h"

#include "feed/SameName.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace zz {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 3> AlertColumns{"ID", "Title", "Alert"};

std::string LocalTimestamp() {
    const auto Now = std::chrono::system_clock::now();
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
    // time_t holds whole seconds, so the fraction is taken from the epoch count; for example,
    // 1234567 ms gives 567.
    const auto Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() %
        1000;
    std::tm Local{};
    // localtime_r fills the caller's Local instead of a shared static buffer.
    localtime_r(&Seconds, &Local);
    char Text[40];
    const std::size_t Length = std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Local);
    // The milliseconds are written right after the strftime text, padded to three digits, so 7 ms
    // gives ".007".
    std::snprintf(Text + Length, sizeof Text - Length, ".%03d", static_cast<int>(Millis));
    return Text;
}

Json ToJson(const Value& V) {
    if (const auto* I = std::get_if<std::int64_t>(&V))
        return *I;
    if (const auto* D = std::get_if<double>(&V))
        return *D;
    if (const auto* S = std::get_if<std::string>(&V))
        return *S;
    // Any other Value alternative, such as the std::monostate used for SQL NULL, becomes JSON
    // null.
    return nullptr;
}

// Column positions in the order they are logged.
std::vector<std::size_t> LoggedOrder(const std::vector<Column>& Columns) {
    std::vector<std::size_t> Order;
    for (std::string_view Name : AlertColumns) {
        const auto Found =
            std::ranges::find_if(Columns, [&](const Column& C) { return SameName(C.Name, Name); });
        // The search stops at the first of ID, Title and Alert that is missing.
        if (Found == Columns.end())
            break;
        Order.push_back(static_cast<std::size_t>(Found - Columns.begin()));
    }
    // A partial match falls back to every column in its own order. For example, (Alert, ID, Title,
    // Extra) gives 1, 2, 0 and Extra is not logged, while (ID, Name) gives 0, 1.
    if (Order.size() != AlertColumns.size()) {
        Order.clear();
        for (std::size_t I = 0; I < Columns.size(); ++I)
            Order.push_back(I);
    }
    return Order;
}

} // namespace

// Append mode keeps earlier lines. A failed open throws, so a constructed StatementLog always
// holds an open File for Write and the destructor.
StatementLog::StatementLog(const std::string& Path) : File(std::fopen(Path.c_str(), "a")) {
    if (!File)
        throw std::runtime_error("cannot open log file " + Path);
}

StatementLog::~StatementLog() {
    std::fclose(File);
}

void StatementLog::Write(std::uint64_t Connection, const LogEntry& Entry) {
    Json Line{{"time", LocalTimestamp()}, {"conn", Connection}, {"kind", Entry.Kind}};
    if (Entry.Text)
        Line["text"] = *Entry.Text;
    if (Entry.Handle)
        Line["handle"] = *Entry.Handle;
    // Columns and rows are logged only when the entry has statement text; an entry without text
    // logs no results even if it holds some.
    if (Entry.Text) {
        Json Columns = Json::array();
        Json Rows = Json::array();
        for (const LoggedResult& Result : Entry.Results) {
            const std::vector<std::size_t> Order = LoggedOrder(Result.Columns);
            // Only the first result's names are logged. Rows of later results are appended under
            // them, each in its own result's order.
            if (&Result == &Entry.Results.front())
                for (std::size_t I : Order)
                    Columns.push_back(Result.Columns[I].Name);
            for (const Row& R : Result.Rows) {
                Json Values = Json::array();
                for (std::size_t I : Order)
                    Values.push_back(ToJson(R[I]));
                Rows.push_back(std::move(Values));
            }
        }
        Line["columns"] = std::move(Columns);
        Line["rows"] = std::move(Rows);
    }
    if (Entry.Error)
        Line["error"] = {{"number", Entry.Error->Number}, {"message", Entry.Error->Message}};
    if (Entry.Cancelled)
        Line["cancelled"] = true;
    // Indent -1 keeps the object on one line, and invalid UTF-8 in strings is replaced instead of
    // making dump throw.
    const std::string Text = Line.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fprintf(File, "%s\n", Text.c_str());
    // Flushing per line puts each entry in the file as soon as the statement is answered.
    std::fflush(File);
}

} // namespace zz
