// Containers (plain controls, group boxes, panels, notebooks, scroll boxes) and the controls that
// draw themselves (shapes, bevels, images, paint boxes).
#include <QGroupBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <qdrawutil.h>

#include "QtGraphics.h"
#include "QtPeers.h"
#include "QtSupport.h"
#include "QtTheme.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// Gives containers and self-drawn controls their Qt widgets, with makePanelPeer choosing the peer
// class from the control's Kind. A change in the control arrives through QtPeer::Update, which
// applies the shared aspects and then calls updateKind. In the peers that draw by hand this at
// most schedules a repaint, and paint() then reads the control's state afresh, so nothing is
// cached. The notebook and the scroll box work through their children instead: a child's peer asks
// showsChild before it appears and calls childChanged after it moves or is shown or hidden.
// PlainPeer is the base of all but the scroll box and takes a left click as the control's Click.
class PlainPeer : public QtPeer {
public:
  PlainPeer(QtWidgetset& widgetset, TControl& control, QWidget* widget) : QtPeer(widgetset, control) {
    setWidget(widget);
  }

protected:
  bool clicksFromMouse() const override { return true; }
};

// A control of no kind of its own (a paint box): OnPaint draws it on its canvas.
class PaintedPeer final : public PlainPeer {
public:
  PaintedPeer(QtWidgetset& widgetset, TControl& control) : PlainPeer(widgetset, control, new QWidget) {}

protected:
  // True makes the base hand the widget's paint events to paint() and consume them, so Qt's own
  // painting of the widget does not run.
  bool paints() const override { return true; }
  // Draws nothing while the control has neither an OnPaint handler nor a canvas.
  void paint(QPainter& painter) override { paintCanvas(painter); }
};

// An image shows its picture: at its corner, centred, or stretched over the whole control.
class ImagePeer final : public PlainPeer {
public:
  ImagePeer(QtWidgetset& widgetset, TImage& image) : PlainPeer(widgetset, image, new QWidget) {}

protected:
  bool paints() const override { return true; }
  void updateKind(Aspect aspect) override {
    // The picture is not copied here: the repaint fetches it from the control again.
    if (aspect == Aspect::Options) widget()->update();
  }

  void paint(QPainter& painter) override {
    auto& image = static_cast<TImage&>(control_);
    const RasterImage* picture = image.Picture().Bitmap().Image();
    // An image with no bitmap draws nothing, so what lies behind the control stays in view.
    if (picture == nullptr) return;
    const QImage& pixels = qimageOf(*picture);
    // Stretch wins over Center when both are set, and it fills both directions without keeping the
    // picture's proportions.
    if (image.Stretch) {
      painter.drawImage(widget()->rect(), pixels);
    } else if (image.Center) {
      // A picture 60 wide in a control 100 wide starts at (100 - 60) / 2 = 20. One 140 wide starts
      // at -20, so it is cut equally on both sides.
      painter.drawImage((widget()->width() - pixels.width()) / 2, (widget()->height() - pixels.height()) / 2, pixels);
    } else {
      painter.drawImage(0, 0, pixels);
    }
  }
};

class GroupBoxPeer final : public PlainPeer {
public:
  GroupBoxPeer(QtWidgetset& widgetset, TControl& control) : PlainPeer(widgetset, control, new QGroupBox) {}

protected:
  void updateKind(Aspect aspect) override {
    // paints() stays false for this peer, so Qt draws the frame and the title itself.
    if (aspect == Aspect::Text) static_cast<QGroupBox*>(widget())->setTitle(qs(control_.Text()));
  }
};

// Panels draw their bevels as the desktop library does: the outer bevel, the border, the inner
// bevel, then the caption in what is left.
class PanelPeer final : public PlainPeer {
public:
  PanelPeer(QtWidgetset& widgetset, TCustomPanel& panel) : PlainPeer(widgetset, panel, new QWidget) {}

protected:
  bool paints() const override { return true; }
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Text || aspect == Aspect::Options) widget()->update();
  }

  void paint(QPainter& painter) override {
    const TCustomPanel& panel = static_cast<TCustomPanel&>(control_);
    const QPalette& palette = widget()->palette();
    // What is still free inside the panel: each step below draws at its edge and then shrinks it,
    // so their order decides the nesting. With a single border, a bevel width of 1, a raised outer
    // bevel, a border width of 2 and no inner bevel, 1 + 1 + 2 = 4 pixels go on each side, and a
    // 100 x 50 panel leaves 92 x 42 for the caption.
    QRect area = widget()->rect();
    if (panel.BorderStyle() == bsSingle) {
      qDrawPlainRect(&painter, area, palette.color(QPalette::Shadow), 1);
      area.adjust(1, 1, -1, -1);
    }
    const int bevel = panel.BevelWidth();
    // bvNone takes no room at all, while bvSpace takes the bevel's width but draws nothing in it.
    // No fill brush is passed, so the inside of the panel keeps its background.
    auto drawBevel = [&](uint8_t kind) {
      if (kind == bvNone) return;
      if (kind != bvSpace) qDrawShadePanel(&painter, area, palette, kind == bvLowered, bevel);
      area.adjust(bevel, bevel, -bevel, -bevel);
    };
    drawBevel(panel.BevelOuter());
    const int border = panel.BorderWidth();
    area.adjust(border, border, -border, -border);
    drawBevel(panel.BevelInner());
    const QString caption = qs(panel.Text());
    if (caption.isEmpty()) return;
    const Qt::Alignment horizontal = panel.Alignment() == taLeftJustify    ? Qt::AlignLeft
                                     : panel.Alignment() == taRightJustify ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
    painter.setPen(palette.color(QPalette::WindowText));
    painter.setFont(widget()->font());
    // TextShowMnemonic underlines the letter after an "&" instead of showing the "&". Without a
    // word wrap flag, a long caption is not broken into lines.
    painter.drawText(area, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextShowMnemonic), caption);
  }
};

// Shows the page at PageIndex; the others are hidden whatever their Visible says.
class NotebookPeer final : public PlainPeer {
public:
  NotebookPeer(QtWidgetset& widgetset, TNotebook& notebook) : PlainPeer(widgetset, notebook, new QWidget) {}

  // The child's own applyVisible asks this. A negative PageIndex singles out no page, so each
  // child then follows its own Visible; the chosen page must be Visible as well.
  bool showsChild(const TControl& child) const override {
    const auto& notebook = static_cast<const TNotebook&>(control_);
    const int index = notebook.PageIndex();
    return child.Visible() && (index < 0 || &child == notebook.Page(index));
  }

protected:
  void updateKind(Aspect aspect) override {
    if (aspect != Aspect::ItemIndex && aspect != Aspect::Items) return;
    auto& notebook = static_cast<TNotebook&>(control_);
    // A page change sets no widget's visibility here: each child's peer runs applyVisible again,
    // which comes back to showsChild with the new index. Children without a peer are skipped.
    for (int i = 0; i < notebook.ControlCount(); ++i)
      if (QtPeer* page = QtPeer::of(notebook.Controls(i))) page->Update(Aspect::Visible);
  }
};

// The children sit on a canvas inside the scroll area, as large as their extent or the scroll
// ranges, whichever is more.
class ScrollBoxPeer final : public QtPeer {
public:
  ScrollBoxPeer(QtWidgetset& widgetset, TScrollBox& box)
      : QtPeer(widgetset, box), area_(new QScrollArea), canvas_(new QWidget) {
    area_->setWidget(canvas_);
    // The canvas gets its size from fitCanvas alone; a resizable widget would be resized by the
    // scroll area.
    area_->setWidgetResizable(false);
    setWidget(area_);
    // Mouse events go to the viewport or the canvas, not to the scroll area around them, so both
    // need the event filter. The base maps positions back to the scroll area's corner, so they do
    // not include the scrolled distance.
    listenTo(area_->viewport());
    listenTo(canvas_);
    // With this peer as the context object, Qt drops the connection when the peer is destroyed,
    // though the widget may outlive it for a while.
    QObject::connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                     [this](int position) { scrolled(scrollBox().HorzScrollBar(), position); });
    QObject::connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     [this](int position) { scrolled(scrollBox().VertScrollBar(), position); });
  }

  // Children become child widgets of the canvas, so their Left and Top count from its corner and
  // they move with it when it scrolls.
  QWidget* childArea() const override { return canvas_; }
  void childChanged() override { fitCanvas(); }

protected:
  void updateKind(Aspect aspect) override {
    switch (aspect) {
      case Aspect::Bounds:
      case Aspect::Options:
      case Aspect::ItemIndex: {
        area_->setFrameShape(scrollBox().BorderStyle() != bsNone ? QFrame::StyledPanel : QFrame::NoFrame);
        fitCanvas();
        const QSignalBlocker horizontal(area_->horizontalScrollBar());
        const QSignalBlocker vertical(area_->verticalScrollBar());
        area_->horizontalScrollBar()->setValue(scrollBox().HorzScrollBar().Position());
        area_->verticalScrollBar()->setValue(scrollBox().VertScrollBar().Position());
        break;
      }
      default: break;
    }
  }

private:
  TScrollBox& scrollBox() const { return static_cast<TScrollBox&>(control_); }

  void fitCanvas() {
    // An empty QRect has right() and bottom() of -1, so with no shown children the extent below
    // counts as 0 and the ranges or the viewport decide.
    QRect extent;
    // Only direct children count, as deeper ones lie inside them. isHidden tells whether the child
    // itself is hidden, so children still count while the whole window is not on the screen yet.
    for (QWidget* child : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!child->isHidden()) extent |= child->geometry();
    TScrollBox& box = scrollBox();
    const QSize viewport = area_->viewport()->size();
    // A child at Left 250 with width 100 has right() = 349 and needs 350 pixels; with a Range of
    // 300 and a viewport 200 wide, the canvas becomes 350 wide.
    canvas_->resize(std::max({extent.right() + 1, box.HorzScrollBar().Range(), viewport.width()}),
                    std::max({extent.bottom() + 1, box.VertScrollBar().Range(), viewport.height()}));
  }

  void scrolled(TControlScrollBar& bar, int position) {
    // SetPosition may run code that destroys this peer, so nothing may touch the peer after this
    // call.
    deliver([&] { bar.SetPosition(position); });
  }

  QScrollArea* area_;
  // Owned by area_ since setWidget, so it goes when the scroll area goes and must not be deleted
  // separately.
  QWidget* canvas_;
};

class ShapePeer final : public PlainPeer {
public:
  ShapePeer(QtWidgetset& widgetset, TShape& shape) : PlainPeer(widgetset, shape, new QWidget) {}

protected:
  bool paints() const override { return true; }
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Options) widget()->update();
  }

  // The figure's outline runs inside the control, as the desktop library draws it.
  void paint(QPainter& painter) override {
    auto& shape = static_cast<TShape&>(control_);
    // A pen width of 0 counts as 1. The pen is centred on the outline, so the figure moves in by
    // half of it: a 101 x 61 control with a pen of 3 gives x = y = 1, w = 99 and h = 59, and the
    // stroke then covers pixels 0 to 100 across.
    const int penWidth = std::max(1, shape.Pen().Width());
    int x = penWidth / 2, y = penWidth / 2;
    int w = control_.Width() - penWidth + 1, h = control_.Height() - penWidth + 1;
    const uint8_t kind = shape.Shape();
    // These kinds use the largest centred square: from 99 x 59 the side is 59 and x moves right by
    // (99 - 59) / 2 = 20, while y stays.
    if (kind == stSquare || kind == stRoundSquare || kind == stCircle) {
      const int side = std::min(w, h);
      x += (w - side) / 2;
      y += (h - side) / 2;
      w = h = side;
    }
    painter.setPen(penOf(shape.Pen()));
    painter.setBrush(brushOf(shape.Brush()));
    // The rectangle's right and bottom edges are the last pixels inside it.
    const QRect rect(x, y, w - 1, h - 1);
    if (kind == stEllipse || kind == stCircle) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.drawEllipse(rect);
    } else if (kind == stRoundRect || kind == stRoundSquare) {
      // The corner radius is an eighth of the shorter side, so it grows with the figure: 59 gives
      // 7.375.
      const qreal radius = std::min(w, h) / 8.0;
      painter.setRenderHint(QPainter::Antialiasing);
      painter.drawRoundedRect(rect, radius, radius);
    } else {
      // Squares and kinds not named above end here too, without antialiasing, which keeps straight
      // edges sharp.
      painter.drawRect(rect);
    }
  }
};

// Bevels are lines in the shadow and highlight colours, the shadow first when lowered.
class BevelPeer final : public PlainPeer {
public:
  BevelPeer(QtWidgetset& widgetset, TBevel& bevel) : PlainPeer(widgetset, bevel, new QWidget) {}

protected:
  bool paints() const override { return true; }
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Options) widget()->update();
  }

  void paint(QPainter& painter) override {
    const auto& bevel = static_cast<const TBevel&>(control_);
    const QPalette& palette = widget()->palette();
    QColor first = palette.color(QPalette::Dark), second = palette.color(QPalette::Light);
    if (bevel.Style() == bsRaised) std::swap(first, second);
    // drawLine includes both end points, so these are the last column and row, not the width and
    // height.
    const int right = control_.Width() - 1, bottom = control_.Height() - 1;
    // The bottom and right edges are drawn last, so the bottom left and top right corner pixels
    // take their colour.
    auto box = [&](QRect r, const QColor& topLeft, const QColor& bottomRight) {
      painter.setPen(topLeft);
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(bottomRight);
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
    };
    // Draws two parallel one-pixel lines, the second moved by `step`.
    auto line = [&](QPoint a, QPoint b, QPoint step) {
      painter.setPen(first);
      painter.drawLine(a, b);
      painter.setPen(second);
      painter.drawLine(a + step, b + step);
    };
    switch (bevel.Shape()) {
      case bsBox: box(QRect(0, 0, right + 1, bottom + 1), first, second); break;
      case bsFrame:
        // Two outlines one pixel apart make the groove: at 100 x 50 the first covers columns 0 to
        // 98 and the second 1 to 99. Where they cross, the second colour is on top.
        box(QRect(0, 0, right, bottom), first, first);
        box(QRect(1, 1, right, bottom), second, second);
        break;
      case bsTopLine: line({0, 0}, {right, 0}, {0, 1}); break;
      // Starts one row early so that the second line falls on the last row: with a height of 50
      // the lines are at 48 and 49.
      case bsBottomLine: line({0, bottom - 1}, {right, bottom - 1}, {0, 1}); break;
      case bsLeftLine: line({0, 0}, {0, bottom}, {1, 0}); break;
      case bsRightLine: line({right - 1, 0}, {right - 1, bottom}, {1, 0}); break;
      default: break;
    }
  }
};

}  // namespace

// The casts are unchecked, here and in the peers' own methods, so a control's Kind must match its
// class. A kind without a case gets a PaintedPeer, which needs nothing beyond TControl.
std::unique_ptr<QtPeer> makePanelPeer(QtWidgetset& widgetset, TControl& control) {
  switch (control.Kind()) {
    case WidgetKind::GroupBox: return std::make_unique<GroupBoxPeer>(widgetset, control);
    case WidgetKind::Panel: return std::make_unique<PanelPeer>(widgetset, static_cast<TCustomPanel&>(control));
    case WidgetKind::Notebook: return std::make_unique<NotebookPeer>(widgetset, static_cast<TNotebook&>(control));
    case WidgetKind::ScrollBox: return std::make_unique<ScrollBoxPeer>(widgetset, static_cast<TScrollBox&>(control));
    case WidgetKind::Shape: return std::make_unique<ShapePeer>(widgetset, static_cast<TShape&>(control));
    case WidgetKind::Bevel: return std::make_unique<BevelPeer>(widgetset, static_cast<TBevel&>(control));
    case WidgetKind::Image: return std::make_unique<ImagePeer>(widgetset, static_cast<TImage&>(control));
    default: return std::make_unique<PaintedPeer>(widgetset, control);
  }
}

}  // namespace ostrel::ui
