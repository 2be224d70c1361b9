// Date-and-time values as the desktop keeps them, and their text by the user's regional settings.
//
// A date-time value (TDateTime) is a double: the whole days since 1899-12-30, the fraction being
// the time of day. Before that day the value is negative and its fraction still counts forward
// from midnight: -1.25 is 1899-12-29 06:00. Values outside the years 1 to 9999, NaN and
// infinities are not dates; the functions below refuse them (nullopt).
//
// Format settings are read once per process from the locale named by LC_ALL, else LC_TIME, else
// LANG. For the C and POSIX locales (also "C.<codeset>"), an empty setting, or a locale the
// system does not have, the fixed settings of posixFormatSettings() apply:
//     short date "yyyy/mm/dd" with "-" as date separator  -> 2024-03-05
//     long time "hh:nn:ss", short time "hh:nn"             -> 14:07:09, 14:07
//     long date "dddd, d mmmm yyyy"                        -> Tuesday, 5 March 2024
//     English month and day names, "AM" and "PM".
// A real locale's short date and long time come from its date and time formats (D_FMT, T_FMT),
// turned into the patterns below; its long date puts weekday, day, month name and year in the
// order of its short date.
//
// Pattern letters (case does not matter; anything else is copied; text in '' or "" is copied
// without its quotes):
//   d dd ddd dddd     day 5, 05, short day name, long day name
//   ddddd dddddd      the short date format, the long date format
//   m mm mmm mmmm     month 3, 03, short and long month name; right after an hour (h), m and mm
//                     are minutes
//   yy yyyy           year 24, 2024
//   h hh n nn s ss    hour, minute, second without and with a leading zero; the hour counts
//                     1 to 12 when am/pm, a/p or ampm follows later in the pattern
//   z zzz             milliseconds 7, 007
//   t tt              the short time format, the long time format
//   c                 the short date format, then a space and the long time format unless the
//                     time is exactly midnight
//   am/pm a/p ampm    "am"/"pm" and "a"/"p" in the letter case written; ampm: TimeAMString or
//                     TimePMString
//   /  :              the date separator, the time separator
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

struct DateTimeParts {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 1;  // 1 = Sunday ... 7 = Saturday
};

// The value for a calendar date at midnight; nullopt for a date that does not exist.
std::optional<double> encodeDate(int year, int month, int day);
// The fraction of a day; nullopt unless hour < 24, minute < 60, second < 60, millisecond < 1000.
std::optional<double> encodeTime(int hour, int minute, int second, int millisecond);
// A date and a time of day combined into one value (the time counts forward also before 1899-12-30).
double combineDateTime(double date, double time);
// The parts of a value, to the nearest millisecond.
std::optional<DateTimeParts> decodeDateTime(double value);
// Now, in local time, to the millisecond.
double currentDateTime();
// Seconds since 1970-01-01 00:00 (the value taken as UTC), rounded to the nearest second;
// nullopt when `value` is not a date.
std::optional<std::int64_t> dateTimeToUnix(double value);
// The value of a count of seconds since 1970-01-01 00:00; before 1899-12-30 the fraction still
// counts forward from midnight, as everywhere else.
double unixToDateTime(std::int64_t seconds);

struct FormatSettings {
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::string TimeAMString;
  std::string TimePMString;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
};

// What a locale tells about dates and times, in the system's own (strftime) notation.
struct LocaleTimeFacts {
  std::string dateFormat;        // D_FMT, e.g. "%d.%m.%Y"
  std::string timeFormat;        // T_FMT, e.g. "%T" or "%r"
  std::string timeFormatAmPm;    // T_FMT_AMPM, e.g. "%I:%M:%S %p"
  std::string am, pm;
  std::array<std::string, 12> shortMonths, longMonths;
  std::array<std::string, 7> shortDays, longDays;  // Sunday first
};

FormatSettings posixFormatSettings();
// Settings made from a locale's facts (see the top of this file).
FormatSettings formatSettingsFromFacts(const LocaleTimeFacts& facts);
// Reads the settings from the environment now.
FormatSettings readFormatSettings();
// The settings of this process: read once, on first use.
const FormatSettings& formatSettings();

// The text of `value` by `format`; nullopt when `value` is not a date.
std::optional<std::string> formatDateTime(std::string_view format, double value,
                                          const FormatSettings& settings = formatSettings());

// A date written as numbers in the order of the short date format (day, month and year as its
// d, m and y come first; month-day-year when it names none), separated by the date separator,
// blanks allowed around the numbers:
//   three numbers     the full date
//   two numbers       day and month (in the format's order) of `currentYear`
//   year of 1 or 2 digits: the year within 50 years before `currentYear` and 49 after it
//                     (for 2026: "76" is 1976, "75" is 2075)
// nullopt for anything else or a date that does not exist. `currentYear` 0: this year, by the clock.
std::optional<double> parseDate(std::string_view text, const FormatSettings& settings = formatSettings(),
                                int currentYear = 0);

}  // namespace ostrel::platform
