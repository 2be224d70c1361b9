-- Sorts the characters of a long generated text into classes, one character at a time.
local s = ""
for i = 1, 2000 do
  s = s .. "The quick brown fox " .. (i * 37) .. " jumps over the lazy dog; (again)! "
end
local vowels, consonants, digits, spaces, punctuation, others = 0, 0, 0, 0, 0, 0
for pass = 1, 30 do
  for i = 1, #s do
    local c = string.sub(s, i, i)
    if c == "a" or c == "e" or c == "i" or c == "o" or c == "u"
        or c == "A" or c == "E" or c == "I" or c == "O" or c == "U" then
      vowels = vowels + 1
    elseif (c >= "a" and c <= "z") or (c >= "A" and c <= "Z") then
      consonants = consonants + 1
    elseif c >= "0" and c <= "9" then
      digits = digits + 1
    elseif c == " " then
      spaces = spaces + 1
    elseif c == "." or c == "," or c == ";" or c == ":" or c == "!" or c == "?" then
      punctuation = punctuation + 1
    else
      others = others + 1
    end
  end
end
print(#s, vowels, consonants, digits, spaces, punctuation, others)
