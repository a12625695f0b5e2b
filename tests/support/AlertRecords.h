// Alert records as the notifier writes them, for tests.
#pragma once

#include "alerts/AlertItem.h"

#include <cstdint>
#include <string_view>

inline zz::TAlertItem MakeAlertItem(std::string_view Title, std::uint8_t Alert, std::uint32_t ID,
                                    std::uint8_t IsVirus, std::uint8_t Shown) {
    zz::TAlertItem Item{};
    zz::SetTitle(Item, Title);
    Item.Alert = Alert;
    Item.ID = ID;
    Item.IsVirus = IsVirus;
    Item.Shown = Shown;
    return Item;
}
