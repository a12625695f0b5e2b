// Today's queue kept across a restart on the same day: the file Temp/<year>-<month>-<day>.tmp
// beside the executable holds the records of AlertsQueue one after the other, 512 bytes each.
// Every failure of the file work is swallowed: losing the file only means that today's alerts
// are announced again.
#pragma once

#include "alerts/AlertItem.h"
#include "platform/LocalDate.h"

#include <chrono>
#include <functional>
#include <string>

namespace zz {

class TAlertsQueue;

// AppPath + "Temp/2005-3-7.tmp" for 7 March 2005: no leading zeros. The file need not exist.
std::string GetQueueFileName(std::chrono::year_month_day Today = LocalToday());

// Empties the Temp folder, then writes AlertsQueue as the day's file unless the queue is empty.
// The file appears under its name whole or not at all.
void SaveQueue(std::chrono::year_month_day Today = LocalToday());

// Appends the whole records of the day's file to AlertsQueue with their bytes unchanged (a
// trailing piece shorter than a record is ignored), lists every record of AlertsQueue through
// AddAlertToList, and then empties the Temp folder, also when the file is missing or unreadable.
void LoadQueue(const std::function<void(const TAlertItem&)>& AddAlertToList,
               std::chrono::year_month_day Today = LocalToday());

// Appends the whole records of FileName to Queue with their bytes unchanged, touching nothing
// else: no file is deleted. False when the file cannot be opened or read; records appended
// before a read failure stay.
bool ReadQueueFile(const std::string& FileName, TAlertsQueue& Queue);

// Deletes every entry of the Temp folder except folders and hidden (dot) entries; of the hidden
// entries it deletes only what an interrupted SaveQueue left behind, named "." + a day's file
// name + "." + six letters or digits (".2005-3-7.tmp.AbC123"). A symbolic link counts as a
// file: the link itself is deleted, never what it points to.
void ClearTempFolder();

} // namespace zz
