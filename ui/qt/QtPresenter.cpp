// The desktop module: modal runs shown as Qt dialogs. Built as libostrel_desktop.so and loaded by
// the runtime on first use (Desktop.h), so only scripts that show something pay for Qt.
//
// One dialog form serves every request until the dedicated dialogs exist: the caption, the text,
// the prompt, an editor per field (secret fields masked), the items as a list, and a button per
// answer. Closing the window cancels.
//
// Pictures are made the same everywhere: the Fusion style and the DejaVu Sans font, so a dialog
// looks alike on every machine that has the packages the README installs.
//
// OSTREL_SCREENSHOT (tests): names a PNG file; each dialog, once it is on the screen, is saved
// there and then answered with its default button, so a test can look at it without a person.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../src/DesktopModule.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::ui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string utf8(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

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
  static void ensureApplication() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "ostrel";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the toolkit lives until the process ends, like the module.
    new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 10));
  }

  ModalAnswer show(const ModalRequest& request) {
    ensureApplication();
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

    if (const char* shot = std::getenv("OSTREL_SCREENSHOT"); shot != nullptr && *shot != '\0') {
      // Once the dialog is on the screen: save it, then answer with the default button.
      const QString file = QString::fromLocal8Bit(shot);
      QTimer::singleShot(0, &dialog, [&dialog, file, defaultButton] {
        QApplication::processEvents();
        dialog.grab().save(file, "PNG");
        if (defaultButton != nullptr) defaultButton->click();
        else dialog.reject();
      });
    }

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
}  // namespace ostrel::ui

extern "C" __attribute__((visibility("default"))) ostrel::ui::ModalPresenter* ostrel_desktop_presenter(int version) {
  if (version != ostrel::ui::kDesktopModuleVersion) return nullptr;
  static ostrel::ui::QtPresenter presenter;
  return &presenter;
}
