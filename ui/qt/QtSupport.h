// What every part of the desktop module shares: the one Qt application with the module's look,
// text conversions, and the screenshots that tests take of what is shown.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace ostrel::ui {

// Makes the Qt application on first use. Pictures are made the same everywhere: the Fusion style
// and the DejaVu Sans font, so a window looks alike on every machine that has the packages the
// README installs. The application lives until the process ends, like the module.
void ensureApplication();

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string utf8(const QString& s);

// OSTREL_SCREENSHOT (tests): when it names a PNG file, each modal window is saved there once it is
// on the screen, then `answer` is called to end it as a person would, so a test can look at it
// without one. Returns false (and does nothing) when the variable is not set.
bool screenshotWhenShown(QWidget& window, std::function<void()> answer);

}  // namespace ostrel::ui
