// The controls the dialogs need beyond the standard ones: the HTML view and the colour chart.
//
// The HTML view: a QTextBrowser that opens nothing by itself. Links go to the control's
// OnHotClick (only links within the page are followed here), pictures are read from the files
// the control names for them, and nothing is fetched from the network.
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QUrl>

#include "QtPeers.h"
#include "QtSupport.h"
#include "ostrel/ui/ColorChart.h"
#include "ostrel/ui/HtmlView.h"

namespace ostrel::ui {
namespace {

class Browser final : public QTextBrowser {
public:
  explicit Browser(THtmlView& view) : view_(view) {}

  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource) return {};
    const std::string file = view_.ImageFile(utf8(name.toString()));
    if (file.empty()) return {};
    QImage image(qs(file));
    return image.isNull() ? QVariant() : QVariant(image);
  }

private:
  THtmlView& view_;
};

class HtmlPeer final : public QtPeer {
public:
  HtmlPeer(QtWidgetset& widgetset, THtmlView& view) : QtPeer(widgetset, view), browser_(new Browser(view)) {
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    setWidget(browser_);
    listenTo(browser_->viewport());
    QObject::connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { followed(url); });
  }

protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool hasOwnContextMenu() const override { return true; }

  void updateKind(Aspect aspect) override {
    if (aspect != Aspect::Text) return;
    THtmlView& v = view();
    QFont font = browser_->document()->defaultFont();
    font.setPointSize(v.DefaultFontSize);
    browser_->document()->setDefaultFont(font);
    browser_->setHtml(qs(v.Html()));
  }

private:
  THtmlView& view() const { return static_cast<THtmlView&>(control_); }

  void followed(const QUrl& url) {
    // A link within the page moves to its anchor; the page itself stays.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
      browser_->scrollToAnchor(url.fragment());
      return;
    }
    const std::string target = utf8(url.toString());
    deliver([&] { view().LinkClickedByUser(target); });
  }

  Browser* browser_;
};

// Draws the chart pixel by pixel from the control's own function, once per size and kind.
class ColorChartPeer final : public QtPeer {
public:
  ColorChartPeer(QtWidgetset& widgetset, TColorChart& chart) : QtPeer(widgetset, chart) { setWidget(new QWidget); }

protected:
  bool clicksFromMouse() const override { return true; }
  bool paints() const override { return true; }
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Options || aspect == Aspect::Color) widget()->update();
  }
  void paint(QPainter& painter) override {
    const auto& chart = static_cast<const TColorChart&>(control_);
    const int width = chart.Width(), height = chart.Height();
    if (picture_.width() != width || picture_.height() != height || drawnChart_ != chart.Chart() ||
        drawnBackground_ != chart.Color()) {
      picture_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const TColor c = chart.PixelAt(x, y);
          picture_.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
      drawnChart_ = chart.Chart();
      drawnBackground_ = chart.Color();
    }
    painter.drawImage(0, 0, picture_);
  }

private:
  QImage picture_;
  int drawnChart_ = -1;
  TColor drawnBackground_ = 0;
};

}  // namespace

std::unique_ptr<QtPeer> makeDialogPeer(QtWidgetset& widgetset, TControl& control) {
  if (control.Kind() == WidgetKind::ColorChart)
    return std::make_unique<ColorChartPeer>(widgetset, static_cast<TColorChart&>(control));
  return std::make_unique<HtmlPeer>(widgetset, static_cast<THtmlView&>(control));
}

}  // namespace ostrel::ui
