/*
 * Builds the four settings records from settings-file text read through ReadSetting. A missing or
 * unreadable number leaves its default in place. LoadSettings replaces each global record in full.
 */
#include "settings/SettingsReaders.h"

#include "settings/AlertOptionKeys.h"
#include "settings/SettingsStore.h"
#include "settings/TryStrToInt.h"

#include <type_traits>

namespace zz {

namespace {

// A flag is on only for the exact text "1".
bool ReadFlag(std::string_view Section, std::string_view Key) {
    return ReadSetting(Section, Key) == "1";
}

constexpr std::int32_t DefaultPopupTimeout = 10;

} // namespace

TAlertOptions ReadAlertOptions() {
    TAlertOptions Options = 0;
    for (const auto& Entry : AlertOptionKeys)
        if (ReadFlag(SectionAlerts, Entry.Key))
            Options |= OptionBit(Entry.Option);
    return Options;
}

TAlertMethod ReadAlertMethod() {
    TAlertMethod Method;
    Method.AlertUser = ReadFlag(SectionAlertMethod, "AlertUser");
    auto Timeout = ReadSetting(SectionAlertMethod, "PopupTimeout");
    // "0x0A" is passed on as "$0A"; a bare "0x" is left unchanged.
    if (Timeout.size() > 2 && (Timeout.starts_with("0x") || Timeout.starts_with("0X")))
        Timeout.replace(0, 2, "$");
    // A missing or unreadable timeout gives 10 seconds.
    Method.PopupTimeout = TryStrToInt(Timeout).value_or(DefaultPopupTimeout);
    return Method;
}

TSoundType ReadSounds() {
    TSoundType Sound;
    Sound.PlaySound = ReadFlag(SectionSounds, "PlaySound");
    Sound.SoundFile = ReadSetting(SectionSounds, "SoundFile");
    return Sound;
}

TScheduleSettings ReadSchedule() {
    TScheduleSettings Result;
    const auto IntervalType = ReadSetting(SectionInterval, "IntervalType");
    // Any other IntervalType leaves Automatic, Daily and Weekly all false and CheckInterval at 0.
    if (IntervalType == "0") {
        Result.Automatic = true;
        Result.CheckInterval = DefaultCheckInterval;
    } else if (IntervalType == "1") {
        const auto ScheduledInterval = ReadSetting(SectionInterval, "ScheduledInterval");
        // A ScheduledInterval other than "0" or "1" sets neither Daily nor Weekly.
        Result.Daily = ScheduledInterval == "0";
        Result.Weekly = ScheduledInterval == "1";
    }
    // Each number is cut to its field's width; the first unreadable one ends the sequence.
    const auto ReadNumber = [](std::string_view Key, auto& Field) {
        const auto Value = TryStrToInt(ReadSetting(SectionInterval, Key));
        if (Value)
            Field = static_cast<std::remove_reference_t<decltype(Field)>>(*Value);
        return Value.has_value();
    };
    // The && chain stops at the first failure: an unreadable DailyMinute leaves the weekly hour,
    // weekly minute and day at 0.
    ReadNumber("ScheduledDailyHour", Result.DailyHour) &&
        ReadNumber("ScheduledDailyMinute", Result.DailyMinute) &&
        ReadNumber("ScheduledWeeklyHour", Result.WeeklyHour) &&
        ReadNumber("ScheduledWeeklyMinute", Result.WeeklyMinute) &&
        ReadNumber("ScheduledDay", Result.ScheduledDay);
    return Result;
}

void LoadSettings() {
    AlertMethod = ReadAlertMethod();
    Sounds = ReadSounds();
    Schedule = ReadSchedule();
    AlertOptions = ReadAlertOptions();
}

} // namespace zz
