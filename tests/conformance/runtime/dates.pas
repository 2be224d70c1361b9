// Date and time routines. The test host runs in the C locale: short date yyyy-mm-dd, long time
// hh:nn:ss, English names.
var
  D, T: TDateTime;
  Y, M, Dd, H, N, S, Ms: Word;
  U: Int64;
  Year, Failures: Integer;

function Caught: string;
begin
  Result := ExceptionToString(ExceptionType, ExceptionParam);
end;

function IsLeap(Y: Integer): Boolean;
begin
  Result := (Y mod 4 = 0) and ((Y mod 100 <> 0) or (Y mod 400 = 0));
end;

// Encodes and decodes one day, and checks it follows the day before it.
procedure RoundTrip(Y, M, Dd: Word);
var
  Y2, M2, D2: Word;
begin
  DecodeDate(EncodeDate(Y, M, Dd), Y2, M2, D2);
  if (Y2 <> Y) or (M2 <> M) or (D2 <> Dd) then Failures := Failures + 1;
end;

begin
  // Day zero is 1899-12-30; the years 1 to 9999 are dates.
  WriteLn(FloatToStr(EncodeDate(1899, 12, 30)));  // expect: 0
  WriteLn(FloatToStr(EncodeDate(2024, 2, 29)));  // expect: 45351
  WriteLn(FloatToStr(EncodeDate(1, 1, 1)));  // expect: -693593
  WriteLn(FloatToStr(EncodeDate(9999, 12, 31)));  // expect: 2958465

  // A day that does not exist is an error; the Try form says False and leaves its variable alone.
  try
    D := EncodeDate(2023, 2, 29);
    WriteLn('no error');
  except
    WriteLn(Caught);  // expect: Exception: Invalid argument to date encode
  end;
  D := 7;
  if TryEncodeDate(2023, 2, 29, D) then WriteLn('accepted') else WriteLn('refused, D = ' + FloatToStr(D));  // expect: refused, D = 7
  if TryEncodeDate(2024, 2, 29, D) then WriteLn('accepted, D = ' + FloatToStr(D));  // expect: accepted, D = 45351
  try
    D := EncodeDate(0, 1, 1);
  except
    WriteLn(Caught);  // expect: Exception: Invalid argument to date encode
  end;

  // Every year round-trips, and the last day of a year is followed by the first of the next.
  Failures := 0;
  for Year := 1 to 9999 do
  begin
    RoundTrip(Year, 1, 1);
    RoundTrip(Year, 2, 28);
    RoundTrip(Year, 12, 31);
    if IsLeap(Year) then RoundTrip(Year, 2, 29)
    else if TryEncodeDate(Year, 2, 29, D) then Failures := Failures + 1;
    if Year < 9999 then
      if EncodeDate(Year, 12, 31) + 1 <> EncodeDate(Year + 1, 1, 1) then Failures := Failures + 1;
  end;
  WriteLn('round-trip failures: ' + IntToStr(Failures));  // expect: round-trip failures: 0

  // Times are fractions of a day.
  T := EncodeTime(12, 30, 15, 250);
  DecodeTime(T, H, N, S, Ms);
  WriteLn(IntToStr(H) + ':' + IntToStr(N) + ':' + IntToStr(S) + '.' + IntToStr(Ms));  // expect: 12:30:15.250
  WriteLn(FloatToStr(EncodeTime(18, 0, 0, 0)));  // expect: 0.75
  try
    T := EncodeTime(24, 0, 0, 0);
  except
    WriteLn(Caught);  // expect: Exception: Invalid argument to time encode
  end;
  T := 0.5;
  if not TryEncodeTime(23, 60, 0, 0, T) then WriteLn('refused, T = ' + FloatToStr(T));  // expect: refused, T = 0.5

  // Before day zero the fraction still counts forward from midnight.
  D := EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0, 0);
  WriteLn(FloatToStr(D));  // expect: -1.25
  DecodeDate(D, Y, M, Dd);
  DecodeTime(D, H, N, S, Ms);
  WriteLn(IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(Dd) + ' ' + IntToStr(H) + 'h');  // expect: 1899-12-29 6h
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', D));  // expect: 1899-12-29 06:00

  // 1 = Sunday.
  WriteLn(IntToStr(DayOfWeek(EncodeDate(2024, 3, 5))));  // expect: 3
  WriteLn(IntToStr(DayOfWeek(EncodeDate(1899, 12, 30))));  // expect: 7
  WriteLn(IntToStr(DayOfWeek(EncodeDate(1, 1, 1))));  // expect: 2

  // Unix time: seconds since 1970-01-01, both ways.
  WriteLn(IntToStr(DateTimeToUnix(EncodeDate(1970, 1, 1))));  // expect: 0
  U := DateTimeToUnix(EncodeDate(2038, 1, 19) + EncodeTime(3, 14, 8, 0));
  WriteLn(IntToStr(U));  // expect: 2147483648
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', UnixToDateTime(U)));  // expect: 2038-01-19 03:14:08
  WriteLn(FloatToStr(UnixToDateTime(0)));  // expect: 25569
  WriteLn(FloatToStr(UnixToDateTime(-2209226400)));  // expect: -1.25
  WriteLn(IntToStr(DateTimeToUnix(UnixToDateTime(-62135596800))));  // expect: -62135596800

  // Texts by the regional settings.
  D := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  WriteLn(DateToStr(D));  // expect: 2024-03-05
  WriteLn(FormatDateTime('c', D));  // expect: 2024-03-05 14:07:09
  WriteLn(FormatDateTime('dddd, d mmmm yyyy "at" h:nn:ss.zzz ampm', D));  // expect: Tuesday, 5 March 2024 at 2:07:09.045 PM
  WriteLn(FormatDateTime('ddd d mmm yy', D));  // expect: Tue 5 Mar 24
  if StrToDate('2024-03-05') = EncodeDate(2024, 3, 5) then WriteLn('read back');  // expect: read back
  if StrToDate(DateToStr(EncodeDate(1, 1, 1))) = EncodeDate(1, 1, 1) then WriteLn('read back year 1');  // expect: read back year 1
  if StrToDate(' 2024-3-5 ') = EncodeDate(2024, 3, 5) then WriteLn('blanks and short numbers');  // expect: blanks and short numbers
  try
    D := StrToDate('2024/03/05');
  except
    WriteLn(Caught);  // expect: Exception: '2024/03/05' is not a valid date
  end;
  try
    D := StrToDate('2023-02-29');
  except
    WriteLn(Caught);  // expect: Exception: '2023-02-29' is not a valid date
  end;

  // The clock: Date and Time are the parts of Now.
  D := Now;
  if (Date <= D) and (D - Date < 1) and (Time >= 0) and (Time < 1) and (Date > EncodeDate(2020, 1, 1)) then
    WriteLn('clock ok');  // expect: clock ok

  // A value outside the years 1 to 9999 is no date.
  DecodeDate(1e7, Y, M, Dd);
end.
// expect runtime error: Exception: Invalid date and time value 10000000.000000
