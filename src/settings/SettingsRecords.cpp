/*
 * Storage for the four settings records, zero or empty until loaded.
 */
#include "settings/SettingsRecords.h"

namespace zz {

TAlertOptions AlertOptions = 0;
TAlertMethod AlertMethod;
TSoundType Sounds;
TScheduleSettings Schedule;

} // namespace zz
