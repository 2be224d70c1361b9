/*
 * Gives scripts the date and time routines by pairing Pascal headings with small C++ functions
 * over the platform layer. A date-time is a double: whole days before the point, the time of day
 * after it. The platform calls report bad input with an empty optional, which these functions turn
 * into an exception, except for the two Try routines, which return false. CompOnUses makes sure
 * that TDateTime exists and then registers the whole table, in that order, because the headings
 * use the type.
 */
#include "ostrel/bindings/DateUtilsPlugin.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "RoutineTable.h"
#include "ostrel/platform/FormatSettings.h"
#include "ostrel/script/Script.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::bindings {

namespace {

using platform::DateTimeParts;

[[noreturn]] void raise(const std::string& text) { throw std::runtime_error(text); }

// Shared by the decoding routines, so a value outside the platform's range ends in the same
// message for each of them.
DateTimeParts partsOf(double value) {
  const auto parts = platform::decodeDateTime(value);
  if (!parts) raise("Invalid date and time value " + std::to_string(value));
  return *parts;
}

double EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  const auto date = platform::encodeDate(Year, Month, Day);
  if (!date) raise("Invalid argument to date encode");
  return *date;
}

double EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  const auto time = platform::encodeTime(Hour, Min, Sec, MSec);
  if (!time) raise("Invalid argument to time encode");
  return *time;
}

// On failure Date keeps the value the script had in it; the result is the sole sign that nothing
// was written.
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, double& Date) {
  const auto date = platform::encodeDate(Year, Month, Day);
  if (date) Date = *date;
  return date.has_value();
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, double& Time) {
  const auto time = platform::encodeTime(Hour, Min, Sec, MSec);
  if (time) Time = *time;
  return time.has_value();
}

// The outputs are assigned after partsOf has returned, so an invalid value leaves all three
// variables as they were.
void DecodeDate(double DateTime, int32_t& Year, int32_t& Month, int32_t& Day) {
  const DateTimeParts p = partsOf(DateTime);
  Year = p.year;
  Month = p.month;
  Day = p.day;
}

void DecodeTime(double DateTime, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  const DateTimeParts p = partsOf(DateTime);
  Hour = p.hour;
  Min = p.minute;
  Sec = p.second;
  MSec = p.millisecond;
}

int32_t DayOfWeek(double DateTime) { return partsOf(DateTime).dayOfWeek; }

double Now() { return platform::currentDateTime(); }
// The clock runs after 1899, so the whole days and the fraction are the date and the time.
double Date() { return std::trunc(Now()); }
// Reads the clock once: with two readings around midnight, the day taken off could differ from the
// day in the value.
double Time() {
  const double now = Now();
  return now - std::trunc(now);
}

int64_t DateTimeToUnix(double D) {
  const auto seconds = platform::dateTimeToUnix(D);
  if (!seconds) raise("Invalid date and time value " + std::to_string(D));
  return *seconds;
}

double UnixToDateTime(int64_t U) { return platform::unixToDateTime(U); }

std::string FormatDateTime(const std::string& fmt, double D) {
  const auto text = platform::formatDateTime(fmt, D);
  if (!text) raise("Invalid date and time value " + std::to_string(D));
  return *text;
}

std::string DateToStr(double D) { return FormatDateTime("ddddd", D); }

double StrToDate(const std::string& S) {
  const auto date = platform::parseDate(S);
  if (!date) raise("'" + S + "' is not a valid date");
  return *date;
}

// A Word of the heading arrives as int32_t and a TDateTime as double, so a change to a C++
// signature needs the matching change in its heading.
template <auto Fn>
constexpr script::TPSHostBinder kBind = &vm::RegisterHostFunction<Fn>;

// The size has to follow the rows: too small does not compile, too large leaves empty rows at the
// end to be registered.
constexpr std::array<RoutineRow, 15> kRoutines = {{
    {"function EncodeDate(Year, Month, Day: Word): TDateTime", kBind<&EncodeDate>},
    {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", kBind<&EncodeTime>},
    {"function TryEncodeDate(Year, Month, Day: Word; var Date: TDateTime): Boolean", kBind<&TryEncodeDate>},
    {"function TryEncodeTime(Hour, Min, Sec, MSec: Word; var Time: TDateTime): Boolean", kBind<&TryEncodeTime>},
    {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)", kBind<&DecodeDate>},
    {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", kBind<&DecodeTime>},
    {"function DayOfWeek(const DateTime: TDateTime): Word", kBind<&DayOfWeek>},
    {"function Date: TDateTime", kBind<&Date>},
    {"function Time: TDateTime", kBind<&Time>},
    {"function Now: TDateTime", kBind<&Now>},
    {"function DateTimeToUnix(D: TDateTime): Int64", kBind<&DateTimeToUnix>},
    {"function UnixToDateTime(U: Int64): TDateTime", kBind<&UnixToDateTime>},
    {"function DateToStr(D: TDateTime): string", kBind<&DateToStr>},
    {"function StrToDate(const S: string): TDateTime", kBind<&StrToDate>},
    {"function FormatDateTime(const fmt: string; D: TDateTime): string", kBind<&FormatDateTime>},
}};

}  // namespace

void TPSImport_DateUtils::CompOnUses(script::TPSScript& script) {
  // The plug-ins' hooks run before the host's own types; the routines need TDateTime now.
  front::TPSPascalCompiler& compiler = script.Comp();
  // Checked first because another plug-in may have declared the type already. Double fits the C++
  // side, where date-times are passed as double.
  if (compiler.FindType("TDateTime") == nullptr) compiler.AddTypeCopyN("TDateTime", "Double");
  registerRoutines(script, kRoutines);
}

}  // namespace ostrel::bindings
