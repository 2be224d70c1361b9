/*
 * Shows a ModalRequest as a blocking Qt dialog and turns the way it ended into a ModalAnswer. The
 * request's kind string picks a builder, which sets up a dialog on the stack and runs exec(). The
 * screenshot callback must be registered before exec(), which returns only once the dialog has
 * closed. Answers start from a copy of the request's fields, so a caller gets the whole list back
 * even after a cancel; dialogs that yield a value replace it in that copy.
 */
#include "QtStandardDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <map>
#include <string>

#include "QtSupport.h"

namespace ostrel::ui {
namespace {

ModalAnswer cancelledAnswer(const ModalRequest& request) {
  ModalAnswer answer;
  answer.cancelled = true;
  answer.values = request.fields;
  return answer;
}

// The request's fields with `name` set to `value`, pressed OK.
ModalAnswer confirmedAnswer(const ModalRequest& request, const std::string& name, const std::string& value) {
  // Only fields already in the request are overwritten: without one called `name` nothing is
  // added, and if several share the name each gets the value.
  ModalAnswer answer;
  answer.pressed = "OK";
  answer.values = request.fields;
  for (ModalField& field : answer.values)
    if (field.name == name) field.value = value;
  return answer;
}

std::string fieldValue(const ModalRequest& request, const std::string& name) {
  for (const ModalField& field : request.fields)
    if (field.name == name) return field.value;
  return {};
}

ModalAnswer messageBox(const ModalRequest& request) {
  // The match is exact and case-sensitive: "OK" becomes Qt's standard button with Qt's own text
  // and role, while "ok" becomes a custom button carrying that caption.
  static const std::map<std::string, QMessageBox::StandardButton> kButtons = {
      {"OK", QMessageBox::Ok},       {"Cancel", QMessageBox::Cancel}, {"Yes", QMessageBox::Yes},
      {"No", QMessageBox::No},       {"Abort", QMessageBox::Abort},   {"Retry", QMessageBox::Retry},
      {"Ignore", QMessageBox::Ignore}};
  QMessageBox box;
  box.setWindowTitle(qs(request.caption));
  // Keeps Qt from guessing that a text with tags is rich text, so markup is shown as written.
  box.setTextFormat(Qt::PlainText);
  box.setText(qs(request.text));
  if (request.icon == "error") box.setIcon(QMessageBox::Critical);
  else if (request.icon == "question") box.setIcon(QMessageBox::Question);
  else if (request.icon == "warning") box.setIcon(QMessageBox::Warning);
  else if (request.icon == "information") box.setIcon(QMessageBox::Information);
  // Leads from a clicked button back to the name the request used, since Qt may show a standard
  // button with a translated text.
  std::map<QAbstractButton*, std::string> names;
  QAbstractButton* defaultButton = nullptr;
  for (const std::string& name : request.buttons) {
    const auto known = kButtons.find(name);
    QAbstractButton* button = known != kButtons.end() ? static_cast<QAbstractButton*>(box.addButton(known->second))
                                                      : box.addButton(qs(name), QMessageBox::AcceptRole);
    names[button] = name;
    if (name == request.defaultButton) defaultButton = button;
  }
  if (auto* push = qobject_cast<QPushButton*>(defaultButton)) box.setDefaultButton(push);
  // With no default button, reject() closes the box without a click, which the lookup after exec()
  // reports as cancelled.
  screenshotWhenShown(box, [&box, defaultButton] {
    if (defaultButton != nullptr) defaultButton->click();
    else box.reject();
  });
  box.exec();
  // exec() returns an opaque value for custom buttons, so the clicked button itself is looked up.
  // A null one is not in the map and gives a cancelled answer.
  const auto clicked = names.find(box.clickedButton());
  if (clicked == names.end()) return cancelledAnswer(request);
  ModalAnswer answer;
  answer.pressed = clicked->second;
  // A press on Cancel is reported both ways: `pressed` holds "Cancel" and `cancelled` is true.
  answer.cancelled = clicked->second == "Cancel";
  answer.values = request.fields;
  return answer;
}

ModalAnswer inputBox(const ModalRequest& request) {
  QInputDialog dialog;
  dialog.setWindowTitle(qs(request.caption));
  dialog.setLabelText(qs(request.prompt));
  dialog.setTextValue(qs(fieldValue(request, "txtValue")));
  screenshotWhenShown(dialog, [&dialog] { dialog.accept(); });
  if (dialog.exec() != QDialog::Accepted) return cancelledAnswer(request);
  return confirmedAnswer(request, "txtValue", utf8(dialog.textValue()));
}

// "Text files|*.txt;*.text|All|*.*" as Qt writes filters: "Text files (*.txt *.text)", "All (*)".
QStringList nameFilters(const std::string& filter) {
  QStringList out;
  const QStringList parts = qs(filter).split('|');
  // Walks pairs of title and patterns: the example above splits into four parts, handled at i = 0
  // and i = 2. A title left without patterns is skipped, and an empty filter splits into one empty
  // part, so the list stays empty.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    patterns.replace("*.*", "*");
    out << parts[i] + " (" + patterns.simplified() + ")";
  }
  return out;
}

ModalAnswer fileDialog(const ModalRequest& request) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(qs(request.caption));
  if (!request.folder.empty()) dialog.setDirectory(qs(request.folder));
  const bool folders = request.kind == "SelectDirectory";
  if (folders) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else if (request.kind == "SaveDialog") {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    std::string suffix = request.defaultExtension;
    // ".txt" and "txt" both end as "txt", which Qt appends to a typed name that has no suffix.
    if (!suffix.empty() && suffix[0] == '.') suffix.erase(0, 1);
    dialog.setDefaultSuffix(qs(suffix));
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (const QStringList filters = nameFilters(request.filter); !filters.isEmpty()) dialog.setNameFilters(filters);
  // A screenshot run ends as cancelled here, with the fields unchanged, whereas the input and
  // colour dialogs accept the value they opened with.
  screenshotWhenShown(dialog, [&dialog] { dialog.reject(); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return cancelledAnswer(request);
  return confirmedAnswer(request, folders ? "Folder" : "FileName", utf8(dialog.selectedFiles().front()));
}

ModalAnswer colorDialog(const ModalRequest& request) {
  // Opens at black whatever the request's fields hold, so accepting it untouched answers
  // "#000000". The answer is upper-case hex without alpha: 255, 128, 0 gives "#FF8000".
  QColorDialog dialog(Qt::black);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(qs(request.caption));
  screenshotWhenShown(dialog, [&dialog] { dialog.accept(); });
  if (dialog.exec() != QDialog::Accepted) return cancelledAnswer(request);
  return confirmedAnswer(request, "Color", utf8(dialog.selectedColor().name(QColor::HexRgb).toUpper()));
}

}  // namespace

std::optional<ModalAnswer> presentStandardDialog(const ModalRequest& request) {
  if (request.kind == "MessageBox") return messageBox(request);
  if (request.kind == "InputBox") return inputBox(request);
  if (request.kind == "OpenDialog" || request.kind == "SaveDialog" || request.kind == "SelectDirectory")
    return fileDialog(request);
  if (request.kind == "ColorDialog") return colorDialog(request);
  return std::nullopt;
}

}  // namespace ostrel::ui
