#include "alerts/AlertFromRow.h"

namespace zz {

TAlertItem AlertFromRow(const TOdbcResult& Result, std::size_t Row, std::uint8_t IsVirus) {
    TAlertItem Item{};
    Item.Alert = static_cast<std::uint8_t>(Result.Int64(Row, "Alert"));
    SetTitle(Item, Result.Text(Row, "Title"));
    Item.ID = static_cast<std::uint32_t>(Result.Int64(Row, "ID"));
    Item.IsVirus = IsVirus;
    return Item;
}

} // namespace zz
