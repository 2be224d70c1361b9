// Modal runs shown as Qt dialogs.
//
// The standard kinds (message and input boxes, file, folder and colour dialogs) are the desktop's
// own dialogs (QtStandardDialogs.h). One dialog form serves every other request: the caption, the
// text, the prompt, an editor per field (secret fields masked), the items as a list, and a button
// per answer. Closing the window cancels.
//
// OSTREL_SCREENSHOT (tests): names a PNG file; each dialog, once it is on the screen, is saved
// there and then answered with its default button, so a test can look at it without a person.
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

#include "QtDesktop.h"
#include "QtStandardDialogs.h"
#include "QtSupport.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::ui {
namespace {

QStyle::StandardPixmap iconFor(const std::string& icon) {
  if (icon == "error") return QStyle::SP_MessageBoxCritical;
  if (icon == "question") return QStyle::SP_MessageBoxQuestion;
  if (icon == "warning") return QStyle::SP_MessageBoxWarning;
  return QStyle::SP_MessageBoxInformation;
}

class QtPresenter : public ModalPresenter {
public:
  ModalAnswer present(const ModalRequest& request) override {
    // Nothing may unwind through Qt's event loop: a failure here cancels the run.
    try {
      return show(request);
    } catch (...) {
      ModalAnswer answer;
      answer.cancelled = true;
      answer.values = request.fields;
      return answer;
    }
  }

private:
  ModalAnswer show(const ModalRequest& request) {
    ensureApplication();
    if (std::optional<ModalAnswer> answer = presentStandardDialog(request)) return *answer;
    QDialog dialog;
    dialog.setWindowTitle(qs(request.caption));
    auto* layout = new QVBoxLayout(&dialog);

    auto* top = new QHBoxLayout;
    if (!request.icon.empty()) {
      auto* icon = new QLabel;
      icon->setPixmap(dialog.style()->standardIcon(iconFor(request.icon)).pixmap(32, 32));
      icon->setAlignment(Qt::AlignTop);
      top->addWidget(icon);
    }
    auto* text = new QLabel(qs(request.text));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(request.text.size() > 80);
    top->addWidget(text, 1);
    layout->addLayout(top);
    if (!request.prompt.empty()) layout->addWidget(new QLabel(qs(request.prompt)));

    std::vector<QLineEdit*> editors;
    for (const ModalField& field : request.fields) {
      auto* edit = new QLineEdit(qs(field.value));
      edit->setObjectName(qs(field.name));
      if (field.secret) edit->setEchoMode(QLineEdit::Password);
      layout->addWidget(edit);
      editors.push_back(edit);
    }
    QListWidget* list = nullptr;
    if (!request.items.empty()) {
      list = new QListWidget;
      for (const std::string& item : request.items) list->addItem(qs(item));
      layout->addWidget(list);
    }

    auto* buttons = new QDialogButtonBox;
    std::string pressed;
    QPushButton* defaultButton = nullptr;
    for (const std::string& name : request.buttons) {
      QPushButton* b = buttons->addButton(qs(name), QDialogButtonBox::ActionRole);
      b->setObjectName(qs(name));
      QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &pressed, name] {
        pressed = name;
        dialog.accept();
      });
      if (name == request.defaultButton) defaultButton = b;
    }
    if (request.buttons.empty()) {
      QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
      QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, &pressed] {
        pressed = "OK";
        dialog.accept();
      });
      defaultButton = ok;
    }
    if (defaultButton != nullptr) {
      defaultButton->setDefault(true);
      defaultButton->setFocus();
    }
    layout->addWidget(buttons);

    // A test's picture: answered with the default button once saved.
    screenshotWhenShown(dialog, [&dialog, defaultButton] {
      if (defaultButton != nullptr) defaultButton->click();
      else dialog.reject();
    });

    const bool accepted = dialog.exec() == QDialog::Accepted;
    ModalAnswer answer;
    answer.cancelled = !accepted || pressed == "Cancel";
    answer.pressed = accepted ? pressed : std::string();
    for (size_t i = 0; i < request.fields.size(); ++i)
      answer.values.push_back({request.fields[i].name, utf8(editors[i]->text()), request.fields[i].secret});
    if (list != nullptr && list->currentRow() >= 0) answer.values.push_back({"items", utf8(list->currentItem()->text()), false});
    return answer;
  }
};

}  // namespace

ModalPresenter& qtPresenter() {
  static QtPresenter presenter;
  return presenter;
}

}  // namespace ostrel::ui
