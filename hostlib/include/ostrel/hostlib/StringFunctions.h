// Host functions on texts: trimming and case, words, numbers, URLs, sub-strings and replacement,
// splitting, HTML stripping, GUIDs, colour and date texts.
//
// Texts are byte strings holding UTF-8. Positions are 1-based byte positions. Case changes and
// case-insensitive comparisons touch the ASCII letters only; other bytes pass unchanged.
//
// The delimiter set D of strTrimLeft, strTrimRight, strCountWords and strInitialCase is TAB, LF,
// CR, space and  ! " ' ( ) , . : ; ? [ ] { }  (18 characters). White space for strTrim is every
// byte of code 32 or less.
#pragma once

#include <cstdint>
#include <string>

#include "ostrel/ui/Strings.h"

namespace ostrel::hostlib {

// str without leading and trailing bytes of code 32 or less.
std::string strTrim(const std::string& str);
// str without its leading / trailing characters of D.
std::string strTrimLeft(const std::string& str);
std::string strTrimRight(const std::string& str);
std::string strLowerCase(const std::string& str);
std::string strUpperCase(const std::string& str);
// Every ASCII letter switched to the other case.
std::string strChangeCase(const std::string& str);
// Lower-cased, then the first character and every character after a space, ",", "." or ";"
// upper-cased: "hello world.again;x" -> "Hello World.Again;X".
std::string strTitleCase(const std::string& str);
// The words of str (runs of characters not in D) with their first letter upper-cased, joined by
// single spaces: "hello,  big world." -> "Hello Big World".
std::string strInitialCase(const std::string& str);
// Lower-cased, the first character upper-cased: "hELLO World" -> "Hello world".
std::string strSentenceCase(const std::string& str);
// The number of runs of characters not in D.
std::int32_t strCountWords(const std::string& str);
// Decimal text with "," between groups of three digits: -123456 -> "-123,456".
std::string strCommaThousand(std::int32_t Val);
std::string strStripChar(const std::string& str, char ch);
// The bytes in reverse order (a multi-byte UTF-8 character is reversed byte by byte).
std::string strReverse(const std::string& str);

// Splits a URL into scheme, user, password, host, port and path (the path keeps its leading "/"):
//   "ftp://u:p@h:21/d/f"  -> ftp, u, p, h, 21, /d/f
//   "mailto:u@h"          -> mailto, u, "", h
//   "h:8080"              -> "", "", "", h, 8080, ""
//   "//h/p"               -> http, "", "", h, "", /p
//   "/p"                  -> http, path "/p"
// A scheme is the text before the first "://" when it consists of letters, digits, "+", "-" and
// "."; without one, a URL starting with "/" or "http:" gets "http". All outputs start empty.
void strParseURL(const std::string& URL, std::string& Proto, std::string& User, std::string& Pass, std::string& Host,
                 std::string& Port, std::string& Path);
// Letters and digits stay; a space becomes "+" (Pluses) or "%20"; every other byte "%XX".
std::string strUrlEncode(const std::string& DecodedStr, bool Pluses);
// "+" is a space; "%" takes the next two characters as hex digits (case-insensitive): a second
// character "H" is ignored ("%AH" is byte 10), a non-hex character gives the byte 0, and a "%"
// with fewer than two characters after it gives the byte 0 and ends the text.
std::string strUrlDecode(const std::string& EncodedStr);
// The characters at positions StartPos .. EndPos, trimmed as by strTrim. Positions outside the
// text are clipped to it; "" when nothing is left.
std::string strSubString(const std::string& Source, std::int32_t StartPos, std::int32_t EndPos);
// Every occurrence of OldPattern in S replaced by NewPattern, left to right, without regard to
// ASCII case and without re-scanning inserted text. An empty OldPattern returns S.
std::string strReplaceAll(const std::string& S, const std::string& OldPattern, const std::string& NewPattern);
// Cuts delimited_text at each `delimiter` into StrLst, which is cleared first; empty pieces are
// kept except a final one ("a,,b," gives a, "", b). An empty text changes nothing. When StrLst is
// nil (and the text is not empty) a new list is created and stored in it; it belongs to the caller.
void strParse(ui::TStringList*& StrLst, const std::string& delimited_text, char delimiter);
// Removes <STYLE ...>...</STYLE> and <SCRIPT ...>...</SCRIPT> blocks (tags compared without
// regard to case), then every "<...>" tag. A style or script block that is never closed runs to
// the end of the text; a "<" that no ">" follows stays with the rest of the text. Entities are not
// decoded and line breaks stay.
std::string strStripHTML(const std::string& s);
// A new random GUID: 38 characters, braced, upper-case hex digits in 8-4-4-4-12 groups.
std::string strGenerateGUID();

// The colour's name ("clWhite") or "$" and 8 hex digits.
std::string strColorToStr(std::uint32_t clr);
inline std::string ColorToStr(std::uint32_t clr) { return strColorToStr(clr); }
// The colour a name or integer text stands for; raises ScriptError "\"<str>\" is an invalid
// integer" for other text.
std::uint32_t strStrToColor(const std::string& str);
inline std::uint32_t StrToColor(const std::string& Str) { return strStrToColor(Str); }

// Date-and-time texts by the regional settings (ostrel/platform/FormatSettings.h): the short date
// and long time ("c"; the time left out at exactly midnight), the long time, the short date.
// A value outside the years 1 to 9999 raises ScriptError.
std::string DateTimeToStr(double DateTime);
std::string TimeToStr(double Time);
std::string DateToStr(double Date);

}  // namespace ostrel::hostlib
