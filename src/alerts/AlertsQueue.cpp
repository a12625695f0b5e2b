#include "alerts/AlertsQueue.h"

namespace zz {

TAlertsQueue AlertsQueue;
TAlertsQueue ResultQueue;

void TAlertsQueue::SetLength(std::size_t NewLength) {
    if (NewLength == 0) {
        std::vector<TAlertItem>().swap(Items);
        return;
    }
    Items.resize(NewLength, TAlertItem{});
}

void TAlertsQueue::Append(const TAlertsQueue& Other) {
    Items.insert(Items.end(), Other.Items.begin(), Other.Items.end());
}

} // namespace zz
