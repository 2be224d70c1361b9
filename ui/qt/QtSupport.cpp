#include "QtSupport.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include "ostrel/ui/Desktop.h"

namespace ostrel::ui {

void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "ostrel";
  static char* argv[] = {name, nullptr};
  // With no display to connect to, the toolkit would end the process; it draws off screen instead.
  if (!displayAvailable()) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: the toolkit lives until the process ends, like the module.
  new QApplication(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setFont(QFont("DejaVu Sans", 10));
  // Windows come and go as scripts decide; the last one closing ends nothing.
  QApplication::setQuitOnLastWindowClosed(false);
}

std::string utf8(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool screenshotWhenShown(QWidget& window, std::function<void()> answer) {
  const char* shot = std::getenv("OSTREL_SCREENSHOT");
  if (shot == nullptr || *shot == '\0') return false;
  const QString file = QString::fromLocal8Bit(shot);
  QPointer<QWidget> target(&window);
  // The picture is taken once the window manager has made the window active (its focused control
  // shows its focus), or after two seconds on a display that never activates it.
  auto* poll = new QTimer(&window);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, &window, [target, poll, file, answer = std::move(answer), waited = 0]() mutable {
    // Lets the window finish laying itself out before it is drawn into the file.
    QApplication::processEvents();
    if (target && !target->isActiveWindow() && (waited += poll->interval()) < 2000) return;
    poll->stop();
    poll->deleteLater();
    if (target) {
      // Written beside the file and renamed, so a reader never sees half a picture.
      QSaveFile out(file);
      if (out.open(QIODevice::WriteOnly) && target->grab().save(&out, "PNG")) out.commit();
    }
    answer();
  });
  poll->start();
  return true;
}

}  // namespace ostrel::ui
