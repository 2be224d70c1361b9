#pragma once

// Token ids of the script tokenizer and the keyword table.
//
// The ids are fixed numbers: the compiler tests them, and declaration strings registered by the host
// are read with the same ids. Each table below is the single source of the enum, the names and the
// keyword lookup; the static_asserts in Tokens.cpp pin the counts and the id ranges.

#include <cstdint>
#include <string_view>

namespace ostrel::front {

// X(enumerator, id) for every token that is not a keyword.
#define OSTREL_FRONT_PLAIN_TOKENS(X)                      \
  X(ptEndOfFile, 0)  /* end of text, or a zero byte */    \
  X(ptComment, 1)    /* { ... }, (* ... *), // ... */     \
  X(ptWhitespace, 2) /* a run of TAB, LF, CR and space */ \
  X(ptIdentifier, 3)                                      \
  X(ptSemicolon, 4)                                       \
  X(ptComma, 5)                                           \
  X(ptPeriod, 6)                                          \
  X(ptColon, 7)                                           \
  X(ptOpenRound, 8)                                       \
  X(ptCloseRound, 9)                                      \
  X(ptOpenBlock, 10)                                      \
  X(ptCloseBlock, 11)                                     \
  X(ptAssignment, 12)                                     \
  X(ptEqual, 13)                                          \
  X(ptNotEqual, 14)                                       \
  X(ptGreater, 15)                                        \
  X(ptGreaterEqual, 16)                                   \
  X(ptLess, 17)                                           \
  X(ptLessEqual, 18)                                      \
  X(ptPlus, 19)                                           \
  X(ptMinus, 20)                                          \
  X(ptDivide, 21)                                         \
  X(ptMultiply, 22)                                       \
  X(ptInteger, 23)                                        \
  X(ptReal, 24)                                           \
  X(ptString, 25) /* quotes included */                   \
  X(ptChar, 26)   /* '#' included */                      \
  X(ptHexInt, 27) /* '$' included */                      \
  X(ptAddressOf, 28)                                      \
  X(ptDereference, 29)                                    \
  X(ptTwoDots, 30)

// K(enumerator, id, spelling) for every keyword, sorted by spelling: the keyword lookup is a binary
// search over this order, and Tokens.cpp checks the order at compile time.
#define OSTREL_FRONT_KEYWORDS(K)            \
  K(ptAnd, 31, "AND")                       \
  K(ptArray, 32, "ARRAY")                   \
  K(ptAs, 77, "AS")                         \
  K(ptBegin, 33, "BEGIN")                   \
  K(ptCase, 34, "CASE")                     \
  K(ptChr, 88, "CHR")                       \
  K(ptClass, 66, "CLASS")                   \
  K(ptConst, 35, "CONST")                   \
  K(ptConstructor, 67, "CONSTRUCTOR")       \
  K(ptDestructor, 68, "DESTRUCTOR")         \
  K(ptDiv, 36, "DIV")                       \
  K(ptDo, 37, "DO")                         \
  K(ptDownTo, 38, "DOWNTO")                 \
  K(ptElse, 39, "ELSE")                     \
  K(ptEnd, 40, "END")                       \
  K(ptExcept, 81, "EXCEPT")                 \
  K(ptExit, 65, "EXIT")                     \
  K(ptExport, 85, "EXPORT")                 \
  K(ptExternal, 83, "EXTERNAL")             \
  K(ptFinalization, 93, "FINALIZATION")     \
  K(ptFinally, 82, "FINALLY")               \
  K(ptFor, 41, "FOR")                       \
  K(ptForward, 84, "FORWARD")               \
  K(ptFunction, 42, "FUNCTION")             \
  K(ptGoto, 87, "GOTO")                     \
  K(ptIf, 43, "IF")                         \
  K(ptImplementation, 91, "IMPLEMENTATION") \
  K(ptIn, 44, "IN")                         \
  K(ptInherited, 69, "INHERITED")           \
  K(ptInitialization, 92, "INITIALIZATION") \
  K(ptInterface, 90, "INTERFACE")           \
  K(ptIs, 78, "IS")                         \
  K(ptLabel, 86, "LABEL")                   \
  K(ptMod, 45, "MOD")                       \
  K(ptNil, 95, "NIL")                       \
  K(ptNot, 46, "NOT")                       \
  K(ptOf, 47, "OF")                         \
  K(ptOr, 48, "OR")                         \
  K(ptOrd, 89, "ORD")                       \
  K(ptOut, 94, "OUT")                       \
  K(ptOverride, 76, "OVERRIDE")             \
  K(ptPrivate, 70, "PRIVATE")               \
  K(ptProcedure, 49, "PROCEDURE")           \
  K(ptProgram, 50, "PROGRAM")               \
  K(ptProperty, 74, "PROPERTY")             \
  K(ptProtected, 73, "PROTECTED")           \
  K(ptPublic, 71, "PUBLIC")                 \
  K(ptPublished, 72, "PUBLISHED")           \
  K(ptRecord, 52, "RECORD")                 \
  K(ptRepeat, 51, "REPEAT")                 \
  K(ptSet, 53, "SET")                       \
  K(ptShl, 54, "SHL")                       \
  K(ptShr, 55, "SHR")                       \
  K(ptThen, 56, "THEN")                     \
  K(ptTo, 57, "TO")                         \
  K(ptTry, 80, "TRY")                       \
  K(ptType, 58, "TYPE")                     \
  K(ptUnit, 79, "UNIT")                     \
  K(ptUntil, 59, "UNTIL")                   \
  K(ptUses, 60, "USES")                     \
  K(ptVar, 61, "VAR")                       \
  K(ptVirtual, 75, "VIRTUAL")               \
  K(ptWhile, 62, "WHILE")                   \
  K(ptWith, 63, "WITH")                     \
  K(ptXor, 64, "XOR")

enum class TPSPasToken : std::uint8_t {
#define OSTREL_X(name, id) name = id,
#define OSTREL_K(name, id, text) name = id,
  OSTREL_FRONT_PLAIN_TOKENS(OSTREL_X) OSTREL_FRONT_KEYWORDS(OSTREL_K)
#undef OSTREL_X
#undef OSTREL_K
};

inline constexpr int kPlainTokenCount = 31;  // ids 0..30
inline constexpr int kKeywordCount = 65;     // ids 31..95
inline constexpr int kTokenIdCount = kPlainTokenCount + kKeywordCount;

// Kinds of scan failure, as passed to the tokenizer's error callback.
enum class TPSParserErrorKind : std::uint8_t {
  peCommentError = 1,  // a { or (* comment not closed before the end of the text
  peStringError = 2,   // a string literal not closed before CR, LF or the end of the text
  peCharError = 3,     // a decimal # literal directly followed by a letter or '_'
  peSyntaxError = 4,   // a byte that starts no token
};

// The enumerator's name ("ptBegin"), or "" for a number that is no token id.
std::string_view TokenName(TPSPasToken id);

// The keyword's upper-case spelling ("BEGIN"), or "" when the id is not a keyword.
std::string_view KeywordText(TPSPasToken id);

bool IsKeyword(TPSPasToken id);

// Looks an upper-cased identifier up in the keyword table; ptIdentifier when it is no keyword.
TPSPasToken LookupKeyword(std::string_view upperCased);

}  // namespace ostrel::front
