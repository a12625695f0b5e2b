// Growable array of alert records, and the two instances the notifier keeps.
#pragma once

#include "alerts/AlertItem.h"

#include <cstddef>
#include <type_traits>

namespace zz {

class TAlertsQueue {
public:
    TAlertsQueue() = default;
    TAlertsQueue(const TAlertsQueue& Other);
    TAlertsQueue(TAlertsQueue&& Other) noexcept;
    TAlertsQueue& operator=(TAlertsQueue Other) noexcept;
    ~TAlertsQueue();

    std::size_t Length() const { return Count; }
    // Index of the last record; -1 when empty.
    std::ptrdiff_t High() const { return static_cast<std::ptrdiff_t>(Count) - 1; }
    bool Empty() const { return Count == 0; }

    TAlertItem& operator[](std::size_t Index) { return Items[Index]; }
    const TAlertItem& operator[](std::size_t Index) const { return Items[Index]; }

    // Grows with all-zero records or cuts back; length 0 releases the storage.
    void SetLength(std::size_t NewLength);
    void Append(const TAlertItem& Item);

    const TAlertItem* begin() const { return Items; }
    const TAlertItem* end() const { return Items + Count; }

private:
    // Moves the records to storage for Records of them.
    void Reserve(std::size_t Records);

    TAlertItem* Items = nullptr;
    std::size_t Count = 0;
    std::size_t Capacity = 0;
};

// The storage is grown with realloc, which moves a large array's pages instead of copying them.
static_assert(std::is_trivially_copyable_v<TAlertItem>);

// Today's alerts in order of arrival; main thread only.
extern TAlertsQueue AlertsQueue;
// Records found by the latest check of the retrieval worker.
extern TAlertsQueue ResultQueue;

} // namespace zz
