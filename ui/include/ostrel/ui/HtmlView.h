// THtmlView: a read-only view of an HTML document. It does not open anything itself: a link the
// person follows is told to OnHotClick, and each picture the document names is asked of
// OnImageRequest, so its owner decides what a link or a picture may reach.
//
// Without a display the control is its own stand-in: an answer file's "set <name> <target>"
// follows a link of the document shown (the target as its href spells it); a target that the
// document has no link to is refused.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ostrel/ui/Controls.h"

namespace ostrel::ui {

class THtmlView : public TWinControl {
public:
  using LinkEvent = std::function<void(TComponent& sender, const std::string& target)>;
  // The local file to read for a picture reference, or "" for none.
  using ImageRequest = std::function<std::string(const std::string& reference)>;

  explicit THtmlView(TComponent* owner);
  std::string ClassName() const override { return "THtmlView"; }
  WidgetKind Kind() const override { return WidgetKind::HtmlView; }

  // The document shown and the name it came from (a file's path; it is no base for anything).
  const std::string& Html() const { return html_; }
  const std::string& DocumentName() const { return documentName_; }
  void SetDocument(std::string html, std::string documentName);
  // The href of every link (<a href=...>) of the document, in their order, entities decoded.
  std::vector<std::string> Links() const;
  // OnImageRequest's answer; "" without a handler or when it fails.
  std::string ImageFile(const std::string& reference);

  // The person followed a link.
  void LinkClickedByUser(const std::string& target);
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override { return documentName_; }
  bool TakesValue() const override { return true; }

  // The face of fixed-pitch text and the default size in points.
  std::string FixedFont = "Courier New";
  int DefaultFontSize = 12;
  LinkEvent OnHotClick;
  ImageRequest OnImageRequest;

private:
  std::string html_;
  std::string documentName_;
};

}  // namespace ostrel::ui
