// Growable array of alert records, and the two instances the notifier keeps.
#pragma once

#include "alerts/AlertItem.h"

#include <cstddef>
#include <vector>

namespace zz {

class TAlertsQueue {
public:
    std::size_t Length() const { return Items.size(); }
    // Index of the last record; -1 when empty.
    std::ptrdiff_t High() const { return static_cast<std::ptrdiff_t>(Items.size()) - 1; }
    bool Empty() const { return Items.empty(); }

    TAlertItem& operator[](std::size_t Index) { return Items[Index]; }
    const TAlertItem& operator[](std::size_t Index) const { return Items[Index]; }

    // Grows with all-zero records or cuts back; length 0 releases the storage.
    void SetLength(std::size_t NewLength);
    void Append(const TAlertItem& Item) { Items.push_back(Item); }
    void Append(const TAlertsQueue& Other);

    const TAlertItem* begin() const { return Items.data(); }
    const TAlertItem* end() const { return Items.data() + Items.size(); }

private:
    std::vector<TAlertItem> Items;
};

// Today's alerts in order of arrival; main thread only.
extern TAlertsQueue AlertsQueue;
// Records found by the latest check of the retrieval worker.
extern TAlertsQueue ResultQueue;

} // namespace zz
