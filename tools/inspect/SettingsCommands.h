// The settings file as the notifier sees it: the four records, and single keys.
#pragma once

#include "inspect/CommandLine.h"

namespace zz {

// settings --dir DIR: the records LoadSettings fills from DIR/settings.ini.
int InspectSettings(const TCommandLine& Args);
// read-setting --file F SECTION KEY: the value ReadSetting returns, as plain text.
int InspectReadSetting(const TCommandLine& Args);
// write-setting --file F SECTION KEY VALUE: stores the value as WriteSetting does.
int InspectWriteSetting(const TCommandLine& Args);

} // namespace zz
