// The CTD viewer: a document's sections listed on the left, the lines of the picked one on the
// right. It reads the document afresh for each section it shows and never writes it.
#include <memory>
#include <string>

#include "ListForms.h"
#include "OwnForms.h"
#include "ostrel/dialogs/ListDialogs.h"
#include "ostrel/storage/CtdDocuments.h"

namespace ostrel::dialogs {

namespace {

void useViewerFont(ui::TFont& font) {
  font.SetName("Courier New");
  font.SetHeight(-13);  // 13 pixels
}

class TfrmDLGCTDViewer : public ui::TForm {
public:
  TfrmDLGCTDViewer() : ui::TForm(nullptr) {
    setUpListForm(*this, "frmDLGCTDViewer", "CTD Viewer", 953, 695, false);
    ButtonPanel1 = makeButtonPanel(*this, PanelButtons::Close);
    ButtonPanel1.panel->SetAlign(ui::alTop);
    lbSections = place<ui::TListBox>(*this, *this, "lbSections", 0, 38, 290, 657);
    lbSections->SetAlign(ui::alLeft);
    useViewerFont(lbSections->Font());
    lbSections->Font().SetColor(0x800000);  // navy
    lbSections->OnClick = [this](ui::TComponent&) { showSection(); };
    memView = place<ui::TMemo>(*this, *this, "memView", 294, 38, 659, 657);
    memView->SetAlign(ui::alClient);
    memView->SetBorderStyle(ui::bsNone);
    memView->SetReadOnly(true);
    memView->SetScrollBars(ui::ssAutoBoth);
    memView->SetWordWrap(false);
    useViewerFont(memView->Font());
    SetActiveControl(lbSections);
  }
  std::string ClassName() const override { return "TfrmDLGCTDViewer"; }

  // Lists the sections of the document, and shows the first; a missing document, or one of
  // another kind, has none.
  void Open(const std::string& fname) {
    FileName = fname;
    storage::CtdReader reader(fname, "dlgViewCTDFile");
    for (const std::string& name : reader.SectionNames()) lbSections->Items().Add(name);
    if (lbSections->Items().Count() > 0) {
      lbSections->SetItemIndex(0);
      showSection();
    }
  }

  ButtonPanel ButtonPanel1;
  ui::TListBox* lbSections;
  ui::TMemo* memView;
  std::string FileName;

private:
  void showSection() {
    const int index = lbSections->ItemIndex();
    if (index < 0) return;
    storage::CtdReader reader(FileName, "dlgViewCTDFile");
    ui::TStrings& lines = memView->Lines();
    lines.Clear();
    for (const std::string& line : reader.Section(lbSections->Items().Get(index))) lines.Add(line);
  }
};

}  // namespace

void dlgViewCTDFile(const std::string& fname, const std::string& title) {
  auto form = std::make_unique<TfrmDLGCTDViewer>();
  form->SetText(title);
  form->Open(fname);
  runForm<TfrmDLGCTDViewer>(std::move(form), nullptr);
}

}  // namespace ostrel::dialogs
