#include "inspect/JsonOutput.h"

#include <iostream>

namespace zz {

void PrintJson(const TJson& Document) {
    std::cout << Document.dump(2, ' ', false, TJson::error_handler_t::replace) << '\n';
}

TJson AlertJson(const TAlertItem& Item) {
    TJson Record;
    Record["Title"] = std::string(TitleOf(Item));
    Record["Alert"] = Item.Alert;
    Record["ID"] = Item.ID;
    Record["IsVirus"] = Item.IsVirus != 0;
    Record["Shown"] = Item.Shown != 0;
    Record["DetailURL"] = DetailURLOf(Item);
    return Record;
}

} // namespace zz
