/*
 * Converts between day-number date values, calendar parts and text, using patterns built from the
 * user's locale. A value counts days from 1899-12-30 and carries the time of day as its fraction.
 * The environment names a locale, its strftime formats are rewritten as patterns by
 * PatternBuilder, and the resulting settings are kept for the life of the process. Formatting
 * decodes a value into parts and walks a pattern over them; parsing reads numbers in the order the
 * short date pattern shows. Values out of range and text that is no date give an empty optional.
 */
#include "ostrel/platform/FormatSettings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <langinfo.h>
#include <locale.h>

namespace ostrel::platform {
namespace {

// 1899-12-30, the desktop's day zero, counted from 1970-01-01.
constexpr std::int64_t kUnixEpochDay = 25569;
// First and one-past-last day of the years 1 to 9999.
constexpr double kFirstDay = -693593.0;
// 10000-01-01 itself, so 9999-12-31 at 23:59 is still below it.
constexpr double kEndDay = 2958466.0;
constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so January and February belong to the year before and the leap day
  // falls at the year's end.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: year -1
  // gives (-1 - 399) / 400 = -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11. The fraction gives the days before a month: for
  // April (153 * 1 + 2) / 5 = 31, the length of March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days; 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil. Day 0 becomes 719468, era 4, day 135080 of the era, year 369 of
// the era and day 306 of that year, which is month 10 counted from March: 1970-01-01.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that a plain division by 365 gives the year of the
  // era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the March-based year before, so they move on to the
  // next calendar year.
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12, as it indexes the table; encodeDate tests the month before it calls this.
int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// ----- format patterns --------------------------------------------------------------------------

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// `word` must be in upper case, as only `text` is folded, and `pos` must not lie past the end, or
// the unsigned subtraction wraps.
bool startsWithFolded(std::string_view text, size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (upperAscii(text[pos + i]) != word[i]) return false;
  return true;
}

// Whether an am/pm marker follows `pos` outside quotes: the hour then counts 1 to 12.
bool twelveHourAhead(std::string_view f, size_t pos) {
  char quote = 0;
  for (size_t i = pos; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (startsWithFolded(f, i, "AM/PM") || startsWithFolded(f, i, "A/P") || startsWithFolded(f, i, "AMPM")) {
      return true;
    }
  }
  return false;
}

// Pads with zeros but cuts nothing off: 7 with two digits gives "07", 2024 with two digits stays
// "2024".
void appendNumber(std::string& out, int value, int minDigits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  out += digits;
}

// Nested formats (c inside a date format, ...) stop here: a settings text naming itself must not
// recurse forever.
constexpr int kMaxFormatNesting = 3;

// Appends `f` to `out`, replacing runs of pattern letters by parts of `t`. Letters that stand for
// a whole format call back in with that format from `s` and a greater depth; past the limit they
// add nothing.
void appendFormat(std::string& out, std::string_view f, const DateTimeParts& t, const FormatSettings& s, int depth) {
  if (depth > kMaxFormatNesting) return;
  // The last letter seen outside quotes. Punctuation, blanks and quoted text leave it alone, so
  // the "mm" in "hh:mm" still knows that it follows an hour. A nested format starts with its own.
  char lastToken = ' ';
  size_t i = 0;
  while (i < f.size()) {
    const char start = f[i];
    char token = upperAscii(start);
    if (token >= 'A' && token <= 'Z') {
      // Once read as minutes, the letter is remembered as N, so another "mm" right after it means
      // the month again.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    // Characters used up by this token. Quotes and am/pm markers advance `i` themselves and skip
    // the step at the end of the loop.
    size_t count = 1;
    auto countRun = [&](char letter) {
      while (i + count < f.size() && upperAscii(f[i + count]) == letter) ++count;
    };
    switch (token) {
      case '\'':
      case '"': {
        // A quote without a partner takes the rest of the format as literal text.
        const size_t close = f.find(start, i + 1);
        const size_t end = close == std::string_view::npos ? f.size() : close;
        out.append(f.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? f.size() : close + 1;
        continue;
      }
      case 'A':
        if (startsWithFolded(f, i, "AMPM")) {
          out += t.hour < 12 ? s.TimeAMString : s.TimePMString;
          i += 4;
        } else if (startsWithFolded(f, i, "AM/PM")) {
          // Copies the letters from the pattern and so keeps their case: at 15 hours "am/pm" gives
          // "pm". "ampm" takes the locale's strings instead.
          out.append(f.substr(t.hour < 12 ? i : i + 3, 2));
          i += 5;
        } else if (startsWithFolded(f, i, "A/P")) {
          out += f[t.hour < 12 ? i : i + 2];
          i += 3;
        } else {
          out += start;
          ++i;
        }
        continue;
      case 'C':
        appendFormat(out, s.ShortDateFormat, t, s, depth + 1);
        // At exactly midnight the time is left out and the date stands alone.
        if (t.hour || t.minute || t.second || t.millisecond) {
          out += ' ';
          appendFormat(out, s.LongTimeFormat, t, s, depth + 1);
        }
        break;
      // One or two letters give the number, three or four the weekday name, five the short date
      // format, six or more the long one. dayOfWeek counts from 1 for Sunday, the name arrays from
      // 0.
      case 'D':
        countRun('D');
        if (count == 1) appendNumber(out, t.day, 1);
        else if (count == 2) appendNumber(out, t.day, 2);
        else if (count == 3) out += s.ShortDayNames[static_cast<size_t>(t.dayOfWeek - 1)];
        else if (count == 4) out += s.LongDayNames[static_cast<size_t>(t.dayOfWeek - 1)];
        else if (count == 5) appendFormat(out, s.ShortDateFormat, t, s, depth + 1);
        else appendFormat(out, s.LongDateFormat, t, s, depth + 1);
        break;
      case 'M':
        countRun('M');
        if (count == 1) appendNumber(out, t.month, 1);
        else if (count == 2) appendNumber(out, t.month, 2);
        else if (count == 3) out += s.ShortMonthNames[static_cast<size_t>(t.month - 1)];
        else out += s.LongMonthNames[static_cast<size_t>(t.month - 1)];
        break;
      case 'Y':
        countRun('Y');
        // One or two letters give the year within its century, so 2005 becomes "05"; longer runs
        // give four digits.
        if (count <= 2) appendNumber(out, t.year % 100, 2);
        else appendNumber(out, t.year, 4);
        break;
      case 'H': {
        countRun('H');
        int hour = t.hour;
        // The search starts behind the hour, so a marker in front of it does not switch to twelve
        // hours. Hour 0 then shows as 12 and hour 13 as 1.
        if (twelveHourAhead(f, i + count)) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        appendNumber(out, hour, count >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        countRun(upperAscii(start));  // "mm" after an hour arrives here as M
        appendNumber(out, t.minute, count >= 2 ? 2 : 1);
        break;
      case 'S':
        countRun('S');
        appendNumber(out, t.second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        countRun('Z');
        // Two letters already pad to three digits: 5 ms is "5" for "z" and "005" for "zz".
        appendNumber(out, t.millisecond, count >= 2 ? 3 : 1);
        break;
      case 'T':
        countRun('T');
        appendFormat(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, t, s, depth + 1);
        break;
      // A slash in a pattern is a placeholder, as is the colon below: with '-' as the date
      // separator "yyyy/mm" prints 2024-03.
      case '/':
        out += s.DateSeparator;
        break;
      case ':':
        out += s.TimeSeparator;
        break;
      default:
        // Unknown letters, blanks and the bytes of UTF-8 characters pass through unchanged.
        out += start;
        break;
    }
    i += count;
  }
}

// ----- locale facts to patterns --------------------------------------------------------------------

bool isAsciiPunct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The first punctuation character standing between two conversions of a strftime format.
char separatorOf(std::string_view f, char fallback) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%') {
      // Skips the character after the percent sign too, so the flag in "%-d" is not taken for a
      // separator.
      ++i;
      continue;
    }
    if (isAsciiPunct(f[i])) return f[i];
  }
  return fallback;
}

// Rewrites a strftime format as a pattern for appendFormat. Plain text gathers in `literal` until
// something else must be written, so neighbouring characters share one pair of quotes. `facts` is
// a reference and must outlive the builder.
struct PatternBuilder {
  const LocaleTimeFacts& facts;
  char separator;     // written as the separator placeholder
  char placeholder;   // '/' or ':'
  std::string out;
  std::string literal;

  void flushLiteral() {
    if (literal.empty()) return;
    // Patterns have no escape for a quote, so text holding a double quote is wrapped in single
    // ones.
    const char quote = literal.find('"') == std::string::npos ? '"' : '\'';
    out += quote;
    out += literal;
    out += quote;
    literal.clear();
  }
  // Pending text goes out first, or it would end up behind the conversion that follows it.
  void emit(std::string_view pattern) {
    flushLiteral();
    out += pattern;
  }
  // Conversions that stand for a whole format come back here one level deeper. The limit ends the
  // recursion when a locale's date format contains %x, which names that same format.
  void add(std::string_view f, int depth) {
    if (depth > kMaxFormatNesting) return;
    for (size_t i = 0; i < f.size(); ++i) {
      const char c = f[i];
      if (c != '%') {
        if (c == separator) {
          // With '.' as the separator, "%d.%m.%Y" becomes "dd/mm/yyyy", and appendFormat puts the
          // dot back when it prints.
          emit(std::string(1, placeholder));
        } else if (c == ' ' || (isAsciiPunct(c) && c != '"' && c != '\'' && c != '/' && c != ':')) {
          // These characters mean nothing special in a pattern and can stand without quotes.
          // Quotes, slashes and colons do, so they join the literal text unless they are the
          // separator.
          flushLiteral();
          out += c;
        } else {
          // Letters must be quoted or they would be read as pattern letters: "%d de %B" becomes dd
          // "de" mmmm.
          literal += c;
        }
        continue;
      }
      // Flags, width and the E/O modifiers (%-d, %_H, %Ey, %Od); "-" asks for no leading zero.
      ++i;
      bool noPad = false;
      while (i < f.size() && (f[i] == '-' || f[i] == '_' || f[i] == '0' || f[i] == '^' || f[i] == '#' ||
                              (f[i] >= '1' && f[i] <= '9') || f[i] == 'E' || f[i] == 'O')) {
        noPad = noPad || f[i] == '-';
        ++i;
      }
      // A format that ends inside a conversion drops that conversion; text gathered before it is
      // still written by finish.
      if (i >= f.size()) break;
      switch (f[i]) {
        case 'd': emit(noPad ? "d" : "dd"); break;
        case 'e': emit("d"); break;
        case 'm': emit(noPad ? "m" : "mm"); break;
        case 'y': emit("yy"); break;
        case 'Y': emit("yyyy"); break;
        case 'b':
        case 'h': emit("mmm"); break;
        case 'B': emit("mmmm"); break;
        case 'a': emit("ddd"); break;
        case 'A': emit("dddd"); break;
        case 'H':
        // Twelve- and 24-hour conversions give the same letters; an am/pm marker later in the
        // pattern is what makes appendFormat count to 12.
        case 'I': emit(noPad ? "h" : "hh"); break;
        case 'k':
        case 'l': emit("h"); break;
        // Minutes are written as "n", which needs no hour before it to be told from a month.
        case 'M': emit(noPad ? "n" : "nn"); break;
        case 'S': emit(noPad ? "s" : "ss"); break;
        case 'p':
        case 'P': emit("ampm"); break;
        // A locale without its own am/pm format gets the usual order of hour, minute, second and
        // marker.
        case 'r': add(facts.timeFormatAmPm.empty() ? "%I:%M:%S %p" : facts.timeFormatAmPm, depth + 1); break;
        case 'T': add("%H:%M:%S", depth + 1); break;
        case 'R': add("%H:%M", depth + 1); break;
        case 'D': add("%m/%d/%y", depth + 1); break;
        case 'F': add("%Y-%m-%d", depth + 1); break;
        case 'x': add(facts.dateFormat, depth + 1); break;
        case 'X': add(facts.timeFormat, depth + 1); break;
        case 'n':
        case 't': flushLiteral(); out += ' '; break;
        case '%': literal += '%'; break;
        default: break;  // time zone, week numbers, ...: nothing the desktop patterns show
      }
    }
  }
  std::string finish() {
    // Trailing blanks are left when the last conversion has no counterpart: "%H:%M:%S %Z" would
    // otherwise end in a space.
    flushLiteral();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
};

std::string toPattern(std::string_view f, const LocaleTimeFacts& facts, char separator, char placeholder) {
  PatternBuilder b{facts, separator, placeholder, {}, {}};
  b.add(f, 0);
  return b.finish();
}

// The weekday, day, month name and year in the order the short date shows day, month and year.
std::string longDateFor(std::string_view shortPattern) {
  // The order is judged by where each letter first appears: "mm/dd/yyyy" has its month before the
  // day and gives "dddd, mmmm d, yyyy". Patterns from toPattern use lower-case letters, which this
  // search relies on.
  const size_t d = shortPattern.find('d'), m = shortPattern.find('m'), y = shortPattern.find('y');
  if (y != std::string_view::npos && (d == std::string_view::npos || y < d) && (m == std::string_view::npos || y < m))
    return "dddd, yyyy mmmm d";
  if (m != std::string_view::npos && d != std::string_view::npos && m < d) return "dddd, mmmm d, yyyy";
  return "dddd, d mmmm yyyy";
}

// ----- reading dates ---------------------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The order of day, month and year in a date pattern, as the letters 'D', 'M', 'Y'.
std::string dateOrder(std::string_view pattern) {
  // Notes each letter at its first appearance outside quotes: "yyyy/mm/dd" gives "YMD".
  std::string order;
  char quote = 0;
  for (const char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    const char u = upperAscii(c);
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  // A pattern that lacks one of the parts falls back to month, day, year, so callers can count on
  // three distinct letters.
  return order.size() == 3 ? order : "MDY";
}

// The number of digits is kept because "24" is a year to be completed while "0024" is taken as
// written.
struct DateNumber {
  int value = 0;
  size_t digits = 0;
};

// Up to three numbers separated by `separator`; false for any other text.
bool scanDateNumbers(std::string_view text, char separator, std::vector<DateNumber>& numbers) {
  // More digits than a year has cannot be part of a date (and cannot overflow).
  constexpr size_t kMaxDigits = 4;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    DateNumber n;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++n.digits > kMaxDigits) return false;
      n.value = n.value * 10 + (text[i] - '0');
      ++i;
    }
    // Fails on a missing number, as in empty text or after a trailing separator, and on a fourth
    // one. Numbers already stored stay in the vector, so it means nothing after a false result.
    if (n.digits == 0 || numbers.size() == 3) return false;
    numbers.push_back(n);
    skipBlanks();
    if (i == text.size()) return true;
    if (text[i] != separator) return false;
    ++i;
  }
}

bool isPosixName(std::string_view name) {
  // An empty name means that no locale variable was set, which counts as the POSIX locale;
  // "C.UTF-8" falls under the last test.
  return name.empty() || name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

}  // namespace

std::optional<double> encodeDate(int year, int month, int day) {
  // The order of the tests matters: the month is known to be valid before daysInMonth uses it as
  // an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochDay);
}

std::optional<double> encodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  // The LL constant widens the sum before it is multiplied. 12:00 gives 43200000 ms, which is 0.5
  // of a day.
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

// The fraction is a distance from midnight whatever the sign of the date, so before day zero it is
// subtracted: day -1 at 06:00 is -1.25, not -0.75.
double combineDateTime(double date, double time) { return date < 0 ? date - time : date + time; }

std::optional<DateTimeParts> decodeDateTime(double value) {
  // The lower bound lies one day further down because times on the first day reach almost to
  // -693594.
  if (!std::isfinite(value) || value <= kFirstDay - 1 || value >= kEndDay) return std::nullopt;
  double whole = std::trunc(value);
  // The sign of the fraction is dropped to match combineDateTime: -1.25 is day -1 and 0.25 of a
  // day, 06:00. Rounding to milliseconds absorbs the inexactness of the fraction.
  std::int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  auto day = static_cast<std::int64_t>(whole);
  if (ms >= kMsPerDay) {  // rounded up to the next midnight
    ms = 0;
    ++day;
  }
  // Checked again because rounding up may have stepped from the last day of 9999 into the year
  // 10000.
  if (day < static_cast<std::int64_t>(kFirstDay) || day >= static_cast<std::int64_t>(kEndDay)) return std::nullopt;
  DateTimeParts p;
  civilFromDays(day - kUnixEpochDay, p.year, p.month, p.day);
  p.millisecond = static_cast<int>(ms % 1000);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.hour = static_cast<int>(ms / 3600000);
  // Day zero, 1899-12-30, was a Saturday.
  p.dayOfWeek = static_cast<int>(((day % 7 + 7) % 7 + 6) % 7) + 1;
  return p;
}

// Counts the value's own date and time as UTC; no time zone is applied. Decoding first takes care
// of the reversed fraction before day zero.
std::optional<std::int64_t> dateTimeToUnix(double value) {
  const auto p = decodeDateTime(value);
  if (!p) return std::nullopt;
  const std::int64_t day = daysFromCivil(p->year, static_cast<unsigned>(p->month), static_cast<unsigned>(p->day));
  const std::int64_t ms = ((p->hour * 60LL + p->minute) * 60 + p->second) * 1000 + p->millisecond;
  // Rounds to the nearest second, so 23:59:59.500 becomes the first second of the next day.
  return day * 86400 + (ms + 500) / 1000;
}

double unixToDateTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Keeps the time of day positive before 1970: -1 gives day -1 and 86399 seconds, 1969-12-31
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  return combineDateTime(static_cast<double>(days + kUnixEpochDay), static_cast<double>(rest) / 86400.0);
}

// The wall clock in local time, with milliseconds; the calendar fields come from localtime_r, so
// zone and summer time are included.
double currentDateTime() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local {};
  ::localtime_r(&now.tv_sec, &local);
  const double date = static_cast<double>(
      daysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)) +
      kUnixEpochDay);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const double time = encodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                 static_cast<int>(now.tv_nsec / 1000000))
                          .value_or(0.0);
  return combineDateTime(date, time);
}

// The settings without a usable locale, and the base that formatSettingsFromFacts overwrites. The
// format holds slashes as placeholders, so with this separator a date prints as 2024-03-09.
FormatSettings posixFormatSettings() {
  FormatSettings s;
  s.DateSeparator = '-';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "yyyy/mm/dd";
  s.LongDateFormat = "dddd, d mmmm yyyy";
  s.ShortTimeFormat = "hh:nn";
  s.LongTimeFormat = "hh:nn:ss";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return s;
}

// The steps depend on each other: separators are needed to build the patterns, the short date
// decides the long one, and the short time is cut from the long one.
FormatSettings formatSettingsFromFacts(const LocaleTimeFacts& facts) {
  FormatSettings s = posixFormatSettings();
  s.DateSeparator = separatorOf(facts.dateFormat, '/');
  // "%r" shows no separator itself, so the format it stands for is searched instead.
  s.TimeSeparator = separatorOf(facts.timeFormat == "%r" ? facts.timeFormatAmPm : facts.timeFormat, ':');
  s.ShortDateFormat = toPattern(facts.dateFormat, facts, s.DateSeparator, '/');
  s.LongTimeFormat = toPattern(facts.timeFormat, facts, s.TimeSeparator, ':');
  if (s.ShortDateFormat.empty()) s.ShortDateFormat = posixFormatSettings().ShortDateFormat;
  if (s.LongTimeFormat.empty()) s.LongTimeFormat = posixFormatSettings().LongTimeFormat;
  s.LongDateFormat = longDateFor(s.ShortDateFormat);
  s.ShortTimeFormat = s.LongTimeFormat;
  // "hh:nn:ss ampm" becomes "hh:nn ampm"; a pattern without ":ss" is used for both times.
  if (const size_t sec = s.ShortTimeFormat.find(":ss"); sec != std::string::npos) s.ShortTimeFormat.erase(sec, 3);
  // The markers are taken even when empty, whereas an empty month or day name below keeps the
  // English one.
  s.TimeAMString = facts.am;
  s.TimePMString = facts.pm;
  for (size_t i = 0; i < 12; ++i) {
    if (!facts.shortMonths[i].empty()) s.ShortMonthNames[i] = facts.shortMonths[i];
    if (!facts.longMonths[i].empty()) s.LongMonthNames[i] = facts.longMonths[i];
  }
  for (size_t i = 0; i < 7; ++i) {
    if (!facts.shortDays[i].empty()) s.ShortDayNames[i] = facts.shortDays[i];
    if (!facts.longDays[i].empty()) s.LongDayNames[i] = facts.longDays[i];
  }
  return s;
}

// The first variable that is set and not empty wins, in the order POSIX gives them. A separate
// locale object is used, so the process's global locale stays as it is.
FormatSettings readFormatSettings() {
  std::string name;
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (isPosixName(name)) return posixFormatSettings();
  locale_t loc = ::newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  // The locale may be named in the environment without being installed.
  if (loc == static_cast<locale_t>(nullptr)) return posixFormatSettings();
  // Copies the text at once, because it belongs to the locale object that is freed below.
  auto info = [loc](nl_item item) { return std::string(::nl_langinfo_l(item, loc)); };
  LocaleTimeFacts facts;
  facts.dateFormat = info(D_FMT);
  facts.timeFormat = info(T_FMT);
  facts.timeFormatAmPm = info(T_FMT_AMPM);
  facts.am = info(AM_STR);
  facts.pm = info(PM_STR);
  static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                       ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                     MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  // Day 1 is Sunday here, matching the order of dayOfWeek.
  static constexpr nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static constexpr nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  for (size_t i = 0; i < 12; ++i) {
    facts.shortMonths[i] = info(kAbMon[i]);
    facts.longMonths[i] = info(kMon[i]);
  }
  for (size_t i = 0; i < 7; ++i) {
    facts.shortDays[i] = info(kAbDay[i]);
    facts.longDays[i] = info(kDay[i]);
  }
  ::freelocale(loc);
  return formatSettingsFromFacts(facts);
}

const FormatSettings& formatSettings() {
  // Read at the first call, which the language makes thread-safe; later changes to the environment
  // have no effect.
  static const FormatSettings settings = readFormatSettings();
  return settings;
}

std::optional<std::string> formatDateTime(std::string_view format, double value, const FormatSettings& settings) {
  const auto parts = decodeDateTime(value);
  if (!parts) return std::nullopt;
  std::string out;
  appendFormat(out, format, *parts, settings, 0);
  return out;
}

// Reads two or three numbers as a date; with two, the year is `currentYear`, where 0 means to ask
// the clock.
std::optional<double> parseDate(std::string_view text, const FormatSettings& settings, int currentYear) {
  std::vector<DateNumber> numbers;
  if (!scanDateNumbers(text, settings.DateSeparator, numbers) || numbers.size() < 2) return std::nullopt;
  if (currentYear == 0) {
    const auto now = decodeDateTime(currentDateTime());
    currentYear = now ? now->year : 2000;
  }
  const std::string order = dateOrder(settings.ShortDateFormat);
  // Marked as having four digits so that an assumed year skips the century step below.
  DateNumber year{currentYear, 4}, month, day;
  if (numbers.size() == 3) {
    for (size_t i = 0; i < 3; ++i) (order[i] == 'Y' ? year : order[i] == 'M' ? month : day) = numbers[i];
  } else {
    // Day and month in the order the format shows them; a year-first format counts as month-day.
    const bool dayFirst = order.find('D') < order.find('M');
    // With a day-first format "3/4" is 3 April, with a month-first or year-first one 4 March.
    day = numbers[dayFirst ? 0 : 1];
    month = numbers[dayFirst ? 1 : 0];
  }
  // Short years fall into the hundred years that start 50 years back. In 2024 the pivot is 1974
  // and the base century 1900: "74" is 1974, while "73" gives 1973, lies before the pivot and
  // becomes 2073.
  if (year.digits <= 2) {
    const int pivot = currentYear - 50;
    year.value += pivot - pivot % 100;
    if (year.value < pivot) year.value += 100;
  }
  // Impossible dates such as 31 February are turned away here.
  return encodeDate(year.value, month.value, day.value);
}

}  // namespace ostrel::platform
