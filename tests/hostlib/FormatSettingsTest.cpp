/*
 * Pins down date and time values and their text forms: encoding and decoding, format patterns,
 * patterns derived from a locale, Unix seconds, and dates read from text. A value is a double that
 * counts days from 1899-12-30 in its whole part and holds the time of day in its fraction. No test
 * reads the clock: at() builds the moments, and parseDate is handed the current year. Settings are
 * built explicitly, except in the test of formatSettings() itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "ostrel/platform/FormatSettings.h"

using namespace ostrel::platform;

namespace {

// Uses combineDateTime because a plain sum is wrong before day zero: -1 + 0.25 would be -0.75,
// where 06:00 on day -1 is -1.25. Impossible parts make value() throw, so a mistyped date can't
// slip through.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return combineDateTime(encodeDate(y, mo, d).value(), encodeTime(h, mi, s, ms).value());
}

TEST(DateTimeValues, DayZeroAndKnownDays) {
  EXPECT_EQ(encodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(encodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(encodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(encodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(encodeDate(9999, 12, 31), 2958465.0);
  EXPECT_EQ(encodeTime(12, 0, 0, 0), 0.5);
  // Each of these breaks one limit: the length of a month, with and without a leap year, the years
  // 1 to 9999, or the twelve months.
  for (auto bad : {encodeDate(2023, 2, 29), encodeDate(0, 1, 1), encodeDate(10000, 1, 1), encodeDate(2024, 13, 1),
                   encodeDate(2024, 4, 31)})
    EXPECT_FALSE(bad.has_value());
  EXPECT_TRUE(encodeDate(2024, 2, 29).has_value());
  EXPECT_FALSE(encodeTime(24, 0, 0, 0).has_value());
  EXPECT_FALSE(encodeTime(0, 60, 0, 0).has_value());
  EXPECT_FALSE(encodeTime(0, 0, 0, 1000).has_value());
}

TEST(DateTimeValues, DecodeRoundTripsAndHandlesTheDaysBeforeDayZero) {
  // dow runs from 1 for Sunday to 7 for Saturday, so Tuesday, 2024-03-05, has 3.
  const struct {
    int y, mo, d, h, mi, s, ms, dow;
  } cases[] = {{2024, 3, 5, 14, 7, 9, 123, 3},   {1899, 12, 30, 0, 0, 0, 0, 7}, {1899, 12, 29, 6, 0, 0, 0, 6},
               {1, 1, 1, 0, 0, 0, 0, 2},         {9999, 12, 31, 23, 59, 59, 999, 6},
               {1600, 2, 29, 12, 30, 0, 0, 3}};
  for (const auto& c : cases) {
    const auto parts = decodeDateTime(at(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms));
    ASSERT_TRUE(parts.has_value()) << c.y;
    EXPECT_EQ(parts->year, c.y);
    EXPECT_EQ(parts->month, c.mo);
    EXPECT_EQ(parts->day, c.d);
    EXPECT_EQ(parts->hour, c.h);
    EXPECT_EQ(parts->minute, c.mi);
    EXPECT_EQ(parts->second, c.s);
    // A double rarely holds a millisecond exactly, so decoding has to round. There is room for it:
    // even at the end of the year 9999 neighbouring values lie only about 40 microseconds apart.
    EXPECT_EQ(parts->millisecond, c.ms);
    EXPECT_EQ(parts->dayOfWeek, c.dow) << c.y << "-" << c.mo << "-" << c.d;
  }
  EXPECT_EQ(at(1899, 12, 29, 6), -1.25);  // the fraction counts forward also before day zero
  // A value a hair below midnight rounds to the next day, never to hour 24.
  const auto next = decodeDateTime(1.0 - 1e-12);
  ASSERT_TRUE(next.has_value());
  // The value lies just before the end of 1899-12-30, so rounding carries it into the 31st.
  EXPECT_EQ(next->day, 31);
  EXPECT_EQ(next->hour, 0);
  // 2958466 is the day after 9999-12-31 and -693594 the day before 0001-01-01, the first values
  // outside the range on either side.
  for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY), 2958466.0, -693594.0, 1e300})
    EXPECT_FALSE(decodeDateTime(bad).has_value()) << bad;
}

TEST(FormatSettings, PosixFallbackIsPinnedForThisExecutable) {
  const FormatSettings& s = formatSettings();
  // The "/" in a pattern stands for DateSeparator, so this format still prints dashes.
  EXPECT_EQ(s.ShortDateFormat, "yyyy/mm/dd");
  EXPECT_EQ(s.DateSeparator, '-');
  EXPECT_EQ(s.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(s.LongDayNames[0], "Sunday");
  EXPECT_EQ(formatDateTime("c", at(2024, 3, 5, 14, 7, 9)), "2024-03-05 14:07:09");
  EXPECT_EQ(formatDateTime("dddddd", at(2024, 3, 5)), "Tuesday, 5 March 2024");
}

TEST(FormatSettings, PatternLetters) {
  const FormatSettings s = posixFormatSettings();
  const double t = at(2024, 3, 5, 14, 7, 9, 45);
  // Any am/pm form in the pattern switches the hour to the twelve-hour clock, so 14 becomes 2, and
  // its spelling decides the case of the output, with "ampm" printing the names from the settings.
  const struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"d dd ddd dddd", "5 05 Tue Tuesday"},
      {"m mm mmm mmmm", "3 03 Mar March"},
      {"yy yyyy y", "24 2024 24"},
      {"h:n:s hh:nn:ss", "14:7:9 14:07:09"},
      {"hh:mm", "14:07"},        // m right after an hour is the minute
      {"hh 'h' mm", "14 h 07"},  // ... also across literal text
      {"mm/dd/yy", "03-05-24"},  // "/" is the date separator
      {"z zzz", "45 045"},
      {"h:nn am/pm", "2:07 pm"},
      {"H:NN AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"t | tt", "14:07 | 14:07:09"},
      {"\"dd\" 'mm' x", "dd mm x"},
      {"ddddd", "2024-03-05"},
      {"'unclosed", "unclosed"},
      {"c", "2024-03-05 14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDateTime(c.format, t, s), c.text) << c.format;
  EXPECT_EQ(formatDateTime("h am/pm", at(2024, 3, 5, 0), s), "12 am");
  EXPECT_EQ(formatDateTime("c", at(2024, 3, 5), s), "2024-03-05");  // midnight: no time
  // Whether "c" adds the time depends on the value, not on what is printed: one millisecond after
  // midnight is enough, though the text then shows zeros.
  EXPECT_EQ(formatDateTime("c", at(2024, 3, 5, 0, 0, 0, 1), s), "2024-03-05 00:00:00");
  EXPECT_FALSE(formatDateTime("c", 1e9, s).has_value());

  FormatSettings looping = s;
  // "c" expands to ShortDateFormat, which asks for "c" again. The test requires that this ends
  // with some result and leaves the text open.
  looping.ShortDateFormat = "c";  // a format naming itself ends
  EXPECT_TRUE(formatDateTime("c", t, looping).has_value());
}

// Day and month names stay empty, so the English ones apply. The third format is the one that "%r"
// refers to.
LocaleTimeFacts factsWith(std::string date, std::string time, std::string ampm = "%I:%M:%S %p") {
  LocaleTimeFacts f;
  f.dateFormat = std::move(date);
  f.timeFormat = std::move(time);
  f.timeFormatAmPm = std::move(ampm);
  f.am = "AM";
  f.pm = "PM";
  return f;
}

TEST(FormatSettings, LocaleFormatsBecomePatterns) {
  const double t = at(2024, 3, 5, 14, 7, 9);
  // The long date takes its order from the short one: day first gives "5 March 2024", month first
  // "March 5, 2024". Foreign text is put in quotes so that it is never read as pattern letters,
  // and "%Z" is dropped. The expected texts are split into several literals because a hex escape
  // would swallow the digits after it.
  const struct {
    LocaleTimeFacts facts;
    const char* shortDate;
    const char* longTime;
    const char* text;
    const char* longDate;
  } cases[] = {
      {factsWith("%d.%m.%Y", "%T"), "dd/mm/yyyy", "hh:nn:ss", "05.03.2024 14:07:09", "Tuesday, 5 March 2024"},
      {factsWith("%m/%d/%Y", "%r"), "mm/dd/yyyy", "hh:nn:ss ampm", "03/05/2024 02:07:09 PM",
       "Tuesday, March 5, 2024"},
      {factsWith("%Y-%m-%d", "%H:%M:%S"), "yyyy/mm/dd", "hh:nn:ss", "2024-03-05 14:07:09", "Tuesday, 2024 March 5"},
      {factsWith("%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92"),
       "yyyy\"\xE5\xB9\xB4\"mm\"\xE6\x9C\x88\"dd\"\xE6\x97\xA5\"", "hh\"\xE6\x99\x82\"nn\"\xE5\x88\x86\"ss\"\xE7\xA7\x92\"",
       "2024\xE5\xB9\xB4" "03\xE6\x9C\x88" "05\xE6\x97\xA5 14\xE6\x99\x82" "07\xE5\x88\x86" "09\xE7\xA7\x92",
       "Tuesday, 2024 March 5"},
      {factsWith("%e/%-m/%y", "%k:%M %Z"), "d/m/yy", "h:nn", "5/3/24 14:07", "Tuesday, 5 March 2024"},
  };
  for (const auto& c : cases) {
    const FormatSettings s = formatSettingsFromFacts(c.facts);
    EXPECT_EQ(s.ShortDateFormat, c.shortDate) << c.facts.dateFormat;
    EXPECT_EQ(s.LongTimeFormat, c.longTime) << c.facts.timeFormat;
    EXPECT_EQ(formatDateTime("dddddd", t, s), c.longDate) << c.facts.dateFormat;
    EXPECT_EQ(formatDateTime("c", t, s), c.text) << c.facts.dateFormat;
  }
  const FormatSettings de = formatSettingsFromFacts(factsWith("%d.%m.%Y", "%T"));
  EXPECT_EQ(de.DateSeparator, '.');
  EXPECT_EQ(de.ShortTimeFormat, "hh:nn");
}

TEST(FormatSettings, LocaleNamesAreTakenFromTheLocale) {
  LocaleTimeFacts f = factsWith("%d.%m.%Y", "%T");
  // The names must start with Sunday, as the settings do: index 2 is Tuesday.
  f.longDays = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  f.longMonths = {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni", "Juli", "August", "September",
                  "Oktober", "November", "Dezember"};
  const FormatSettings s = formatSettingsFromFacts(f);
  EXPECT_EQ(formatDateTime("dddd, d. mmmm yyyy", at(2024, 3, 5), s), "Dienstag, 5. M\xC3\xA4rz 2024");
  EXPECT_EQ(s.ShortDayNames[2], "Tue");  // names the locale leaves empty keep the English ones
}

TEST(DateTimeValues, UnixSecondsBothWays) {
  // Day zero lies 25569 days before 1970-01-01, and 25569 * 86400 is 2209161600.
  const struct {
    double value;
    std::int64_t seconds;
  } cases[] = {
      {at(1970, 1, 1), 0},
      {at(2024, 3, 5, 14, 7, 9), 1709647629},
      {at(2038, 1, 19, 3, 14, 8), 2147483648LL},  // past the 32-bit limit
      {at(1969, 12, 31, 23, 59, 59), -1},
      {0.0, -2209161600LL},
      {-1.25, -2209161600LL - 86400 + 6 * 3600},  // 1899-12-29 06:00: the fraction counts forward
      {at(1, 1, 1), -62135596800LL},
      {at(9999, 12, 31, 23, 59, 59), 253402300799LL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateTimeToUnix(c.value), c.seconds) << c.value;
    // Exact equality on purpose: the way back must give the same double that at() builds.
    EXPECT_EQ(unixToDateTime(c.seconds), c.value) << c.seconds;
  }
  // Rounded to the nearest second, never truncated.
  EXPECT_EQ(dateTimeToUnix(at(1970, 1, 1, 0, 0, 1, 500)), 2);
  // 1.499 seconds go down to 1, while the 1.500 above goes up to 2.
  EXPECT_EQ(dateTimeToUnix(at(1970, 1, 1, 0, 0, 1, 499)), 1);
  for (double bad : {std::nan(""), 1e7, -1e7}) EXPECT_FALSE(dateTimeToUnix(bad).has_value()) << bad;
}

TEST(DateTimeValues, DatesAreReadInTheOrderOfTheShortDateFormat) {
  FormatSettings ymd = posixFormatSettings();  // yyyy/mm/dd with "-"
  FormatSettings dmy = ymd;
  dmy.ShortDateFormat = "dd/mm/yyyy";
  dmy.DateSeparator = '.';
  FormatSettings mdy = ymd;
  // If the quoted word counted, its "D" would put the day before the month and "3/5/24" would be
  // read as 3 May.
  mdy.ShortDateFormat = "'Day' m/d/yy";  // quoted letters do not count
  mdy.DateSeparator = '/';
  // The settings are held by reference, so the three objects above must outlive this table.
  const struct {
    const FormatSettings& settings;
    const char* text;
    std::optional<double> date;
  } cases[] = {
      {ymd, "2024-03-05", at(2024, 3, 5)},
      {ymd, "  2024 - 3 -5 ", at(2024, 3, 5)},
      {ymd, "3-5", at(2026, 3, 5)},            // this year; month first as the format has it
      {ymd, "24-02-29", at(2024, 2, 29)},      // two-digit years: 50 years back, 49 ahead
      {ymd, "76-01-01", at(1976, 1, 1)},
      {ymd, "75-01-01", at(2075, 1, 1)},
      {ymd, "0024-01-01", at(24, 1, 1)},       // four digits are the year as written
      {dmy, "05.03.2024", at(2024, 3, 5)},
      {dmy, "5.3", at(2026, 3, 5)},
      {mdy, "3/5/24", at(2024, 3, 5)},
      {ymd, "2023-02-29", std::nullopt},
      {ymd, "2024/03/05", std::nullopt},       // not the date separator
      {ymd, "2024-03-05 12:00", std::nullopt},
      {ymd, "2024-03-05-01", std::nullopt},
      {ymd, "2024", std::nullopt},
      {ymd, "", std::nullopt},
      {ymd, "-03-05", std::nullopt},
      {ymd, "12024-03-05", std::nullopt},
      {ymd, "99999999999999999999-1-1", std::nullopt},
  };
  // With 2026 as the current year, two-digit years fall into 1976 to 2075: 76 becomes 1976 and 75
  // becomes 2075. Passing the year in keeps these results the same whenever the test is run.
  for (const auto& c : cases) EXPECT_EQ(parseDate(c.text, c.settings, 2026), c.date) << c.text;
}

}  // namespace
