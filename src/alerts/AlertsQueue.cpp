/*
 * Keeps the records in one malloc'd block with separate count and capacity. Reserve reallocs to an
 * exact size, Append doubles from 8, and SetLength zero-fills growth and frees the block at zero.
 * Assignment takes its argument by value and swaps, so both copy and move reuse the constructors.
 */
#include "alerts/AlertsQueue.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zz {

TAlertsQueue AlertsQueue;
TAlertsQueue ResultQueue;

// Reserve ignores 0, so copying an empty queue leaves Items null.
TAlertsQueue::TAlertsQueue(const TAlertsQueue& Other) {
    Reserve(Other.Count);
    if (Other.Count != 0)
        std::memcpy(Items, Other.Items, Other.Count * sizeof(TAlertItem));
    Count = Other.Count;
}

TAlertsQueue::TAlertsQueue(TAlertsQueue&& Other) noexcept
    : Items(std::exchange(Other.Items, nullptr)), Count(std::exchange(Other.Count, 0)),
      Capacity(std::exchange(Other.Capacity, 0)) {}

TAlertsQueue& TAlertsQueue::operator=(TAlertsQueue Other) noexcept {
    std::swap(Items, Other.Items);
    std::swap(Count, Other.Count);
    std::swap(Capacity, Other.Capacity);
    return *this;
}

TAlertsQueue::~TAlertsQueue() {
    std::free(Items);
}

void TAlertsQueue::SetLength(std::size_t NewLength) {
    if (NewLength == 0) {
        std::free(std::exchange(Items, nullptr));
        Count = Capacity = 0;
        return;
    }
    if (NewLength > Capacity)
        Reserve(NewLength);
    if (NewLength > Count)
        std::memset(static_cast<void*>(Items + Count), 0, (NewLength - Count) * sizeof(TAlertItem));
    Count = NewLength;
}

void TAlertsQueue::Append(const TAlertItem& Item) {
    // Capacity goes 8, 16, 32 and so on.
    if (Count == Capacity)
        Reserve(Capacity < 8 ? 8 : Capacity * 2);
    Items[Count++] = Item;
}

void TAlertsQueue::Reserve(std::size_t Records) {
    if (Records == 0)
        return;
    // On failure realloc keeps the old block, so throwing before the assignment leaves Items and
    // Capacity as they were.
    void* Grown = std::realloc(Items, Records * sizeof(TAlertItem));
    if (Grown == nullptr)
        throw std::bad_alloc();
    Items = static_cast<TAlertItem*>(Grown);
    Capacity = Records;
}

} // namespace zz
