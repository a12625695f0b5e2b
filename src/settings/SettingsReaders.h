// The four settings records, read from the settings file.
#pragma once

#include "settings/SettingsRecords.h"

namespace zz {

TAlertOptions ReadAlertOptions();
TAlertMethod ReadAlertMethod();
TSoundType ReadSounds();
TScheduleSettings ReadSchedule();

// Refreshes AlertMethod, Sounds, Schedule and AlertOptions, in this order. Restarts nothing.
void LoadSettings();

} // namespace zz
