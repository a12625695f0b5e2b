/*
 * Plays a service control manager inside the test. Every call takes one mutex, is logged or stored
 * for the test, and returns the result field the test set. StartDispatcher runs the first table
 * entry's main on a detached thread and blocks until SetStatus records state 1, which the code
 * treats as stopped. RegisterControlHandler stores the handler that Control waits for and then
 * calls. All waits share one condition variable and give up after 30 seconds.
 */
#include "FakeServiceManager.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace zz::test {

namespace {

// Only a guard against a hanging test; a passing test never waits this long.
constexpr auto Patience = std::chrono::seconds(30);

} // namespace

TServiceError TFakeServiceManager::Open() {
    std::lock_guard Guard(Lock);
    CallLog.push_back("Open");
    return OpenResult;
}

TServiceError TFakeServiceManager::CreateService(const TServiceConfig& Config) {
    std::lock_guard Guard(Lock);
    CallLog.push_back("CreateService " + Config.Name);
    CreatedConfigs.push_back(Config);
    return CreateResult;
}

TServiceError TFakeServiceManager::DeleteService(std::string_view Name) {
    std::lock_guard Guard(Lock);
    CallLog.push_back("DeleteService " + std::string(Name));
    return DeleteResult;
}

TServiceError TFakeServiceManager::StartDispatcher(std::vector<TServiceTableEntry> Table) {
    std::unique_lock Guard(Lock);
    // Table.at(0) throws on an empty table before anything is logged; entries after the first are
    // ignored.
    CallLog.push_back("StartDispatcher " + Table.at(0).Name);
    if (DispatcherResult)
        return DispatcherResult;
    // Reset so that a stop recorded by an earlier dispatcher run does not end this wait at once.
    StoppedReported = false;
    // Service main may still wait for its service thread after a stop reported from elsewhere.
    std::thread([Entry = Table.at(0)] { Entry.Main({Entry.Name}); }).detach();
    // wait_for releases Lock while waiting, so the service thread's SetStatus and
    // RegisterControlHandler calls can proceed.
    if (!Changed.wait_for(Guard, Patience, [this] { return StoppedReported; }))
        throw std::runtime_error("the service never reported stopped");
    return std::nullopt;
}

TServiceError TFakeServiceManager::RegisterControlHandler(std::string_view Name,
                                                          TControlHandler NewHandler) {
    std::lock_guard Guard(Lock);
    CallLog.push_back("RegisterControlHandler " + std::string(Name));
    Handler = std::move(NewHandler);
    Changed.notify_all();
    return std::nullopt;
}

TServiceError TFakeServiceManager::SetStatus(const TServiceStatus& Status) {
    std::lock_guard Guard(Lock);
    // The index is compared before the increment, so 0 is the first report. The throwing call
    // still counts but is neither recorded nor notified.
    if (ThrowOnReport == ReportCalls++)
        throw std::runtime_error("status refused");
    Reports.push_back(Status);
    StoppedReported = StoppedReported || Status.CurrentState == 1;
    Changed.notify_all();
    // A report is recorded even when StatusResult makes it fail.
    return StatusResult;
}

std::vector<std::string> TFakeServiceManager::Calls() const {
    std::lock_guard Guard(Lock);
    return CallLog;
}

std::vector<TServiceConfig> TFakeServiceManager::Created() const {
    std::lock_guard Guard(Lock);
    return CreatedConfigs;
}

std::vector<TServiceStatus> TFakeServiceManager::Statuses() const {
    std::lock_guard Guard(Lock);
    return Reports;
}

bool TFakeServiceManager::WaitForStatuses(std::size_t Count) {
    std::unique_lock Guard(Lock);
    return Changed.wait_for(Guard, Patience, [&] { return Reports.size() >= Count; });
}

void TFakeServiceManager::Control(std::uint32_t Code) {
    TControlHandler Current;
    {
        std::unique_lock Guard(Lock);
        // The handler is copied under the lock but called after it is released, so it may call
        // SetStatus, which locks again. After a timeout with no handler, nothing is sent.
        Changed.wait_for(Guard, Patience, [this] { return static_cast<bool>(Handler); });
        Current = Handler;
    }
    if (Current)
        Current(Code);
}

} // namespace zz::test
