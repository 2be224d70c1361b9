# Sorts the characters of a long generated text into classes, one character at a time.
s = ""
for i in range(1, 2001):
    s = s + "The quick brown fox " + str(i * 37) + " jumps over the lazy dog; (again)! "
vowels = consonants = digits = spaces = punctuation = others = 0
for pass_ in range(30):
    for i in range(len(s)):
        c = s[i]
        if c in "aeiouAEIOU":
            vowels += 1
        elif "a" <= c <= "z" or "A" <= c <= "Z":
            consonants += 1
        elif "0" <= c <= "9":
            digits += 1
        elif c == " ":
            spaces += 1
        elif c in ".,;:!?":
            punctuation += 1
        else:
            others += 1
print(len(s), vowels, consonants, digits, spaces, punctuation, others)
