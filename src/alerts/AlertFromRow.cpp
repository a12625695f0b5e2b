/*
 * Fills one alert record from a result row: TAlertColumns looks up the three column indexes by
 * name once, and each row is then read by index.
 */
#include "alerts/AlertFromRow.h"

#include <cstring>

namespace zz {

TAlertColumns::TAlertColumns(const TOdbcResult& Result)
    : Alert(Result.ColumnOf("Alert")), Title(Result.ColumnOf("Title")), ID(Result.ColumnOf("ID")) {}

void AlertFromRow(const TOdbcResult& Result, const TAlertColumns& Columns, std::size_t Row,
                  std::uint8_t IsVirus, TAlertItem& Item) {
    SetTitle(Item, Result.Text(Row, Columns.Title));
    Item.Alert = static_cast<std::uint8_t>(Result.Int64(Row, Columns.Alert));
    // Zeroing the reserved bytes makes every byte of the record depend only on the row.
    std::memset(Item.Reserved1, 0, sizeof Item.Reserved1);
    Item.ID = static_cast<std::uint32_t>(Result.Int64(Row, Columns.ID));
    Item.IsVirus = IsVirus;
    Item.Shown = 0;
    std::memset(Item.Reserved2, 0, sizeof Item.Reserved2);
}

} // namespace zz
