#pragma once

// The preprocessor's own scanner. It only needs to tell directives ({$ ... }) from everything else,
// so it knows strings and comments (a "{$" inside them is no directive) and nothing of the language.
//
// What must hold:
// - Tokens cover the text without gaps, so that writing every token (or its blanks) reproduces a
//   text of the same length.
// - Row and column are those of the token's first byte, also for a token that spans lines.
// - Every line break is reported once through the new-line callback (CR LF is one break), and the
//   first line is reported by SetText.
// - The text is viewed, not copied: the caller keeps it alive while scanning.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ostrel::front {

enum class TPSPascalPreProcessorType : std::uint8_t {
  ppEndOfFile = 0,
  ppText = 1,       // ordinary text, a string, a comment, a lone '(' or '/'
  ppDirective = 2,  // a "{$" comment; unclosed when it does not end with '}'
};

class TPSPascalPreProcessorParser {
 public:
  // Called with the row and the offset of the first byte of each line.
  using NewLineHandler = std::function<void(std::uint32_t row, std::uint32_t pos)>;

  TPSPascalPreProcessorParser() = default;
  TPSPascalPreProcessorParser(const TPSPascalPreProcessorParser&) = delete;
  TPSPascalPreProcessorParser& operator=(const TPSPascalPreProcessorParser&) = delete;

  void SetOnNewLine(NewLineHandler handler) { onNewLine_ = std::move(handler); }

  // Restarts on `text` (cut at its first zero byte), reports line 1 and reads the first token.
  void SetText(std::string_view text);
  // A temporary string would be gone before its tokens are read.
  template <class T>
  requires std::is_same_v<T, std::string>
  void SetText(T&&) = delete;
  void Next();

  TPSPascalPreProcessorType TokenId() const { return id_; }
  std::string_view Token() const { return text_.substr(pos_, len_); }
  std::uint32_t TokenPos() const { return pos_; }
  std::uint32_t TokenLength() const { return len_; }
  std::uint32_t Row() const { return row_; }
  std::uint32_t Col() const { return col_; }

 private:
  void PassLineBreak(std::uint32_t& i);
  TPSPascalPreProcessorType ScanToken(std::uint32_t& end);

  std::string_view text_;
  std::uint32_t pos_ = 0;
  std::uint32_t len_ = 0;
  TPSPascalPreProcessorType id_ = TPSPascalPreProcessorType::ppEndOfFile;
  std::uint32_t row_ = 1;  // of the current token's first byte
  std::uint32_t col_ = 1;
  std::uint32_t scanRow_ = 1;  // at the scanning point
  std::uint32_t scanLineStart_ = 0;
  NewLineHandler onNewLine_;
};

}  // namespace ostrel::front
