// The widget set over Qt: native widgets for the component layer's controls, and the event loops
// that run while a form is modal, while the application runs, or when a script asks for its
// messages to be processed.
//
// Rules that keep it safe:
//  1. Every call from a Qt event or signal into the component layer goes through deliver(): a C++
//     exception is caught there, never unwinds through Qt, ends the loop that runs, and is thrown
//     again by RunModal, ProcessMessages, RunUntil or Popup once the loop has returned.
//  2. A handler may free any control, even the one whose event runs. Peers are destroyed by their
//     control; a peer gives its Qt objects to dispose(), which deletes them later while an event is
//     being delivered (Qt may still be using them up the stack). Code after a call into the layer
//     checks that its peer still lives (QPointer) before it touches anything again.
//  3. Whether a form still lives is asked of its AliveFlag, and a menu of watch(), never of the
//     object itself.
//  4. Setting a widget from the control's state blocks the widget's signals, so nothing of it comes
//     back as a change made by the person.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ostrel/ui/Controls.h"

namespace ostrel::ui {

class QtWidgetset final : public Widgetset, public TComponentObserver {
public:
  QtWidgetset();
  ~QtWidgetset() override;

  std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) override;
  void RunModal(TForm& form) override;
  void ProcessMessages() override;
  void RunUntil(const std::function<bool()>& done) override;
  void Popup(TPopupMenu& menu, int x, int y) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;

  // Calls into the component layer for a Qt event (rule 1). Nothing is delivered while a failure
  // waits to be thrown, nor while a peer is being destroyed (its widgets' last events are no
  // person's doing).
  template <class Call>
  void deliver(Call&& call) {
    if (failure_ || disposing_ > 0) return;
    ++delivering_;
    try {
      std::forward<Call>(call)();
    } catch (...) {
      failure_ = std::current_exception();
    }
    --delivering_;
  }
  bool failed() const { return static_cast<bool>(failure_); }

  // Deletes `object` (rule 2), with its children.
  void dispose(QObject* object);
  // Counts the destruction of a peer: events it causes are dropped (see deliver).
  struct Disposing {
    explicit Disposing(QtWidgetset& w) : widgetset(w) { ++widgetset.disposing_; }
    ~Disposing() { --widgetset.disposing_; }
    Disposing(const Disposing&) = delete;
    Disposing& operator=(const Disposing&) = delete;
    QtWidgetset& widgetset;
  };

  // A flag that stays true while `object` lives (rule 3).
  std::shared_ptr<const bool> watch(const TPersistent& object);
  void ObjectDestroyed(TPersistent& object) override;

private:
  // Processes events until `done` or a failure, then throws the failure.
  void runEvents(const std::function<bool()>& done);
  void rethrowFailure();

  std::exception_ptr failure_;
  int delivering_ = 0;
  int disposing_ = 0;
  std::vector<std::pair<const TPersistent*, std::weak_ptr<bool>>> watched_;
};

}  // namespace ostrel::ui
