/*
 * Three commands over the settings file. One loads every record under a directory and prints them
 * as a JSON object. The other two read or write a single key in a file named on the command line.
 * Each sets the location the settings code reads before it calls that code.
 */
#include "inspect/SettingsCommands.h"

#include "inspect/Console.h"
#include "inspect/JsonOutput.h"
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsStore.h"

namespace zz {

int InspectSettings(const TCommandLine& Args) {
    // LoadSettings reads from the paths set here, so this call has to come first.
    InitPathsAt(Args.Required("dir"));
    LoadSettings();
    TJson Document;
    // The records filled by LoadSettings are read from here on; AlertOptions goes in whole, and
    // the others field by field.
    Document["AlertOptions"] = AlertOptions;
    Document["AlertMethod"] = {{"AlertUser", AlertMethod.AlertUser},
                               {"PopupTimeout", AlertMethod.PopupTimeout}};
    Document["Sounds"] = {{"PlaySound", Sounds.PlaySound}, {"SoundFile", Sounds.SoundFile}};
    Document["Schedule"] = {{"Daily", Schedule.Daily},
                            {"Weekly", Schedule.Weekly},
                            {"Automatic", Schedule.Automatic},
                            {"DailyHour", Schedule.DailyHour},
                            {"DailyMinute", Schedule.DailyMinute},
                            {"WeeklyHour", Schedule.WeeklyHour},
                            {"WeeklyMinute", Schedule.WeeklyMinute},
                            {"CheckInterval", Schedule.CheckInterval},
                            {"ScheduledDay", Schedule.ScheduledDay}};
    PrintJson(Document);
    return 0;
}

// The store works on IniFileName; the tool points it at the given file itself, so that a
// failure names that file exactly as given.
int InspectReadSetting(const TCommandLine& Args) {
    IniFileName = Args.Required("file");
    const auto& Operands = Args.Operands();
    // The operands are the section and the key, and the newline ends the plain-text answer.
    PrintOut(ReadSetting(Operands[0], Operands[1]) + '\n');
    return 0;
}

int InspectWriteSetting(const TCommandLine& Args) {
    IniFileName = Args.Required("file");
    const auto& Operands = Args.Operands();
    WriteSetting(Operands[0], Operands[1], Operands[2]);
    return 0;
}

} // namespace zz
