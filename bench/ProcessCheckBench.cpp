// One check of 1,000 rows as a whole process: zozuzizu-inspect check beside FreeTDS's tsql
// sending the same two texts, and each program's start alone. A first, untimed run of each
// proves the answer whole and measures its peak memory.
#include "CheckBench.h"
#include "ChildProcess.h"

#include "common/AppConst.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zz;

namespace {

const std::string InspectProgram = ZZ_INSPECT_EXE;
// tsql negotiates its version from freetds.conf unless told; the worker speaks 7.4.
const std::vector<std::string> TsqlEnv{"TDSVER=7.4"};

std::string ReadFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

std::size_t Count(const std::string& Text, const std::string& Piece) {
    std::size_t Found = 0;
    for (auto At = Text.find(Piece); At != std::string::npos; At = Text.find(Piece, At + 1))
        ++Found;
    return Found;
}

std::vector<std::string> InspectCheck() {
    return {InspectProgram, "check", "--dir", CheckBench().NotifierDir};
}

std::vector<std::string> Tsql() {
    return {"tsql",
            "-H",
            "127.0.0.1",
            "-p",
            std::to_string(CheckBench().Port),
            "-U",
            std::string(DBUser),
            "-P",
            std::string(DBPassword),
            "-D",
            std::string(DBCatalog)};
}

// The two statements of a check, each its own batch, as the worker sends them one after the
// other.
std::string TsqlInput() {
    const TCheckBench& Bench = CheckBench();
    const std::string Path = Bench.WorkDir + "/check.sql";
    std::ofstream(Path, std::ios::binary) << Bench.UpdatesSQL << "\ngo\n"
                                          << Bench.VirusSQL << "\ngo\n";
    return Path;
}

// Why a first run's output is not a whole day's answer; empty when it is.
using TOutputCheck = std::function<std::string(const std::string& Output)>;

std::string InspectFault(const std::string& Output) {
    const auto Document = nlohmann::json::parse(Output, nullptr, false);
    if (Document.is_discarded())
        return "zozuzizu-inspect printed no JSON";
    if (!Document.at("events").empty())
        return "logged: " + Document.at("events").dump();
    const std::size_t Records = Document.at("records").size();
    if (Records != DayUpdates + DayViruses)
        return "zozuzizu-inspect merged " + std::to_string(Records) + " records";
    return {};
}

std::string TsqlFault(const std::string& Output) {
    if (Count(Output, "(500 rows affected)") != 2)
        return "tsql did not receive 500 rows for each statement";
    return {};
}

std::string AnyOutput(const std::string&) {
    return {};
}

// Milliseconds of one run of Argv, which must succeed.
double TimedRun(const std::vector<std::string>& Argv, const std::string& Stdin,
                const std::vector<std::string>& Env) {
    const auto Start = std::chrono::steady_clock::now();
    const int ExitCode = RunChild(Argv, {.Stdin = Stdin}, Env).ExitCode;
    if (ExitCode != 0)
        throw std::runtime_error(Argv[0] + ": exit status " + std::to_string(ExitCode));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
        .count();
}

void TimeProcess(benchmark::State& State, const std::vector<std::string>& Argv,
                 const std::string& Stdin, const std::vector<std::string>& Env,
                 const TOutputCheck& Fault) {
    const std::string Output = CheckBench().WorkDir + "/first-run.out";
    const std::string Errors = CheckBench().WorkDir + "/first-run.err";
    try {
        const long PeakKiB = ChildPeakRssKiB(
            Argv, CheckBench().WorkDir, {.Stdin = Stdin, .Stdout = Output, .Stderr = Errors}, Env);
        if (const std::string Error = Fault(ReadFile(Output)); !Error.empty())
            throw std::runtime_error(Error);
        State.counters["peak_rss_KiB"] = static_cast<double>(PeakKiB);
        for (auto _ : State)
            TimedRun(Argv, Stdin, Env);
    } catch (const std::exception& Error) {
        const std::string Text = Error.what() + ("; " + ReadFile(Errors));
        State.SkipWithError(Text.c_str());
    }
}

void InspectCheckProcess(benchmark::State& State) {
    TimeProcess(State, InspectCheck(), "/dev/null", {}, InspectFault);
}

void TsqlProcess(benchmark::State& State) {
    TimeProcess(State, Tsql(), TsqlInput(), TsqlEnv, TsqlFault);
}

// The same program's start, reading the settings and building the texts, without a connection.
void InspectStartProcess(benchmark::State& State) {
    TimeProcess(State, {InspectProgram, "queries", "--dir", CheckBench().NotifierDir}, "/dev/null",
                {}, AnyOutput);
}

// tsql printing its build settings: its start, without a connection.
void TsqlStartProcess(benchmark::State& State) {
    TimeProcess(State, {"tsql", "-C"}, "/dev/null", TsqlEnv, AnyOutput);
}

double Median(std::vector<double> Values) {
    std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
    return Values[Values.size() / 2];
}

// The check and tsql taking turns, each run timed on its own, so that the machine's drift weighs
// on both alike; the two benchmarks above run seconds apart. Reported as counters: each
// program's median and their ratio.
void AlternatedProcesses(benchmark::State& State) {
    const std::string Input = TsqlInput();
    std::vector<double> InspectMs;
    std::vector<double> TsqlMs;
    try {
        for (auto _ : State) {
            const bool InspectFirst = InspectMs.size() % 2 == 0;
            if (InspectFirst)
                InspectMs.push_back(TimedRun(InspectCheck(), "/dev/null", {}));
            TsqlMs.push_back(TimedRun(Tsql(), Input, TsqlEnv));
            if (!InspectFirst)
                InspectMs.push_back(TimedRun(InspectCheck(), "/dev/null", {}));
        }
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
        return;
    }
    const double InspectMedian = Median(InspectMs);
    const double TsqlMedian = Median(TsqlMs);
    State.counters["inspect_ms"] = InspectMedian;
    State.counters["tsql_ms"] = TsqlMedian;
    State.counters["ratio"] = InspectMedian / TsqlMedian;
}

} // namespace

BENCHMARK(InspectCheckProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(TsqlProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(InspectStartProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(TsqlStartProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(AlternatedProcesses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
