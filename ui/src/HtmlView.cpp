/*
 * Scans a page's HTML text for the links a user could click, and forwards clicks and picture
 * requests to callbacks. SetDocument stores the text; Links rescans it on each call with the help
 * of the tag and entity functions. SetValueByUser stands for a user's click: it accepts a target
 * only if Links finds it, then goes through LinkClickedByUser to OnHotClick.
 */
#include "ostrel/ui/HtmlView.h"

#include <algorithm>
#include <exception>

namespace ostrel::ui {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The few entities an href holds in practice.
std::string decodeEntities(std::string text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  for (const auto& [entity, c] : kEntities)
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, entity.size(), 1, c);
  return text;
}

// The value of attribute `name` in the tag text `tag` (between "<a" and ">"), or nullopt.
bool attribute(std::string_view tag, std::string_view name, std::string& value) {
  // Walks the name/value pairs from left to right and stops at the first match; without one it
  // returns false and leaves value untouched. Names are lowered before the comparison, so `name`
  // must be given in lower case.
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && isSpace(tag[i])) ++i;
    const size_t nameStart = i;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=') ++i;
    std::string attributeName(tag.substr(nameStart, i - nameStart));
    std::transform(attributeName.begin(), attributeName.end(), attributeName.begin(), lower);
    while (i < tag.size() && isSpace(tag[i])) ++i;
    std::string attributeValue;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && isSpace(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i++];
        const size_t end = std::min(tag.find(quote, i), tag.size());
        attributeValue = tag.substr(i, end - i);
        // Steps past the closing quote. Without one the value runs to the end of the tag and i
        // lands one beyond it, which the i < tag.size() tests absorb.
        i = end + 1;
      } else {
        const size_t start = i;
        while (i < tag.size() && !isSpace(tag[i])) ++i;
        attributeValue = tag.substr(start, i - start);
      }
    }
    if (attributeName == name) {
      value = decodeEntities(attributeValue);
      return true;
    }
    if (i == nameStart) ++i;  // a stray character
  }
  return false;
}

}  // namespace

THtmlView::THtmlView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 300, 200);
  color_ = clWindow;
  SetTabStop(true);
}

void THtmlView::SetDocument(std::string html, std::string documentName) {
  html_ = std::move(html);
  documentName_ = std::move(documentName);
  Changed(Aspect::Text);
}

std::vector<std::string> THtmlView::Links() const {
  std::vector<std::string> links;
  // The lowered copy serves only to find tags: lower changes bytes one for one, so its offsets fit
  // html_, from which the href is read in its own case.
  std::string folded(html_);
  std::transform(folded.begin(), folded.end(), folded.begin(), lower);
  for (size_t at = folded.find("<a"); at != std::string::npos; at = folded.find("<a", at + 2)) {
    // A blank must follow, or a tag such as abbr would pass as a link.
    if (at + 2 >= folded.size() || !isSpace(folded[at + 2])) continue;
    const size_t end = folded.find('>', at);
    std::string href;
    if (attribute(std::string_view(html_).substr(at + 2, (end == std::string::npos ? html_.size() : end) - at - 2),
                  "href", href))
      links.push_back(std::move(href));
  }
  return links;
}

std::string THtmlView::ImageFile(const std::string& reference) {
  if (!OnImageRequest) return {};
  try {
    return OnImageRequest(reference);
  } catch (const std::exception&) {
    return {};  // a picture that cannot be had is left out, as a missing one is
  }
}

void THtmlView::LinkClickedByUser(const std::string& target) {
  if (OnHotClick) OnHotClick(*this, target);
}

bool THtmlView::SetValueByUser(const std::string& value) {
  const std::vector<std::string> links = Links();
  // The target must equal a link exactly, with entities already decoded: an href of ?a=1&amp;b=2
  // is clicked as ?a=1&b=2.
  if (!Enabled() || std::find(links.begin(), links.end(), value) == links.end()) return false;
  LinkClickedByUser(value);
  return true;
}

}  // namespace ostrel::ui
