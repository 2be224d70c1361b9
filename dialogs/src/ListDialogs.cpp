/*
 * Runs the list and text dialogs on a script's string list or a file. Each function fills a form,
 * shows it through runForm() and, where there is a result, copies it back in a callback that runs
 * before the form is destroyed. The form works on its own lines, so Cancel leaves the entries of
 * the caller's list as they were.
 */
#include "ostrel/dialogs/ListDialogs.h"

#include <memory>

#include "ListForms.h"
#include "ostrel/ui/Streams.h"

namespace ostrel::dialogs {

namespace {

// The script's list, or a new empty one that becomes the script's.
ui::TStringList& listOrNew(ui::TStringList*& lst) {
  // The new list stays with the caller even after Cancel, since lst refers to the caller's own
  // pointer.
  if (lst == nullptr) lst = new ui::TStringList;
  return *lst;
}

std::unique_ptr<TfrmDLGTextEditor> textEditor(const std::string& about, const std::string& title) {
  auto form = std::make_unique<TfrmDLGTextEditor>();
  form->SetText(title);
  form->AboutText = about;
  return form;
}

}  // namespace

void dlgListManager(const std::string& title, ui::TStringList*& lst) {
  if (lst == nullptr) return;
  auto form = std::make_unique<TfrmDLGListManager>();
  form->ListMode = 0;
  form->SetText(title);
  form->lbList->Items().Assign(*lst);
  // The pointer is looked at again after the dialog, so a list set to null meanwhile is not
  // written.
  runForm<TfrmDLGListManager>(std::move(form), [&lst](TfrmDLGListManager& f, bool ok) {
    if (ok && lst != nullptr) lst->Assign(f.lbList->Items());
  });
}

void dlgTextEdit(const std::string& fname, const std::string& AboutTxt, const std::string& titleTXT) {
  auto form = textEditor(AboutTxt, titleTXT);
  form->FileName = fname;
  if (!fname.empty()) form->memEdit->Lines().LoadFromFile(fname);
  // Nothing is read back here: the file changes through the form's save actions, not through OK.
  runForm<TfrmDLGTextEditor>(std::move(form), nullptr);
}

void dlgTextEditList(ui::TStringList*& lst, const std::string& AboutTXT, const std::string& TitleTXT) {
  auto form = textEditor(AboutTXT, TitleTXT);
  if (lst != nullptr) form->memEdit->Lines().Assign(*lst);
  runForm<TfrmDLGTextEditor>(std::move(form), [&lst](TfrmDLGTextEditor& f, bool ok) {
    if (ok && lst != nullptr) lst->Assign(f.memEdit->Lines());
  });
}

void dlgTextPad(const std::string& title, ui::TStringList*& lst, bool ReadOnly) {
  ui::TStringList& list = listOrNew(lst);
  auto form = std::make_unique<TfrmDLGTextPad>();
  form->SetText(title);
  form->memEdit->Lines().Assign(list);
  if (ReadOnly) form->SetReadOnly();
  runForm<TfrmDLGTextPad>(std::move(form), [&list](TfrmDLGTextPad& f, bool ok) {
    if (ok) list.Assign(f.memEdit->Lines());
  });
}

std::int32_t dlgSelector(const std::string& title, ui::TStringList*& lst) {
  ui::TStringList& list = listOrNew(lst);
  auto form = std::make_unique<TfrmDLGSelector>();
  form->SetText(title);
  form->lbSelector->Clear();
  form->lbSelector->Items().Assign(list);
  // Stays -1 on Cancel, or when a handler has freed the form.
  std::int32_t chosen = -1;
  runForm<TfrmDLGSelector>(std::move(form), [&chosen](TfrmDLGSelector& f, bool ok) {
    if (ok) chosen = f.lbSelector->ItemIndex();
  });
  return chosen;
}

}  // namespace ostrel::dialogs
