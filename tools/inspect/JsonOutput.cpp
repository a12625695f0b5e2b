/*
 * Prints nlohmann documents and writes one alert record through TJsonWriter, the two ways the
 * inspect commands produce JSON.
 */
#include "inspect/JsonOutput.h"

#include "inspect/Console.h"

namespace zz {

void PrintJson(const TJson& Document) {
    // dump ends without a newline, so one is appended here.
    PrintOut(Document.dump(2, ' ', false, TJson::error_handler_t::replace) + '\n');
}

// Members are written in a fixed order, the one the usage text documents for queue and check
// records.
void WriteAlert(TJsonWriter& Writer, const TAlertItem& Item) {
    Writer.BeginObject();
    Writer.Key("Title");
    Writer.String(TitleOf(Item));
    Writer.Key("Alert");
    Writer.Number(Item.Alert);
    Writer.Key("ID");
    Writer.Number(Item.ID);
    Writer.Key("IsVirus");
    Writer.Boolean(Item.IsVirus != 0);
    Writer.Key("Shown");
    Writer.Boolean(Item.Shown != 0);
    Writer.Key("DetailURL");
    Writer.String(DetailURLOf(Item));
    Writer.EndObject();
}

} // namespace zz
