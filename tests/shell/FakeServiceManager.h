// A service control manager in memory: records what the host asks of it, answers with the
// results a test sets, and runs a service the way the manager does, with control requests sent
// by the test.
#pragma once

#include "platform/ServiceControlManager.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zz::test {

class TFakeServiceManager : public IServiceControlManager {
public:
    // Results of the calls; nothing means success.
    TServiceError OpenResult;
    TServiceError CreateResult;
    TServiceError DeleteResult;
    TServiceError DispatcherResult; // a failure ends the dispatcher at once
    TServiceError StatusResult;     // every report fails with it
    // The report of this index (0 is the first) throws, as an error inside the manager would.
    std::optional<std::size_t> ThrowOnReport;

    TServiceError Open() override;
    TServiceError CreateService(const TServiceConfig& Config) override;
    TServiceError DeleteService(std::string_view Name) override;
    TServiceError StartDispatcher(std::vector<TServiceTableEntry> Table) override;
    TServiceError RegisterControlHandler(std::string_view Name, TControlHandler Handler) override;
    TServiceError SetStatus(const TServiceStatus& Status) override;

    // What the host asked for.
    std::vector<std::string> Calls() const;
    std::vector<TServiceConfig> Created() const;
    std::vector<TServiceStatus> Statuses() const;

    // Waits until Count reports have been made; false if they never come.
    bool WaitForStatuses(std::size_t Count);
    // Sends a control request to the registered handler, as the dispatcher does.
    void Control(std::uint32_t Code);

private:
    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::string> CallLog;
    std::vector<TServiceConfig> CreatedConfigs;
    std::vector<TServiceStatus> Reports;
    TControlHandler Handler;
    std::size_t ReportCalls = 0;
    bool StoppedReported = false;
};

} // namespace zz::test
