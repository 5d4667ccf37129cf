/*
 * Holds the main window's layout as one constant table and answers questions about it: a control
 * by its name, whether a class takes the focus, and the order in which Tab visits the controls.
 * The lookups return pointers into that table, so they stay valid for the whole run and callers
 * must not free them.
 */
#include "window/form1.h"

#include <algorithm>

#include "window/window_texts.h"

namespace ostconvert {

namespace {

using C = TControlClass;
constexpr TTextAlignment kLeft = TTextAlignment::Left;
constexpr TTextAlignment kCenter = TTextAlignment::Center;

// The order of the entries is the order of creation, and a child's bounds count from its parent:
// Label3 at 8, 36 inside GroupBox1 at 77, 89 lies at 85, 125 in the client area. A new control
// also needs the array size in TFormDescription raised.
constexpr TFormDescription kForm1 = {
    .Name = "Form1",
    .Class = "TForm1",
    .Caption = "Конвертер баз Ostrello 4.8,4.9->4.7",
    .Left = 344,
    .Top = 267,
    .Width = 352,
    .Height = 368,
    .FontName = "MS Sans Serif",
    .FontHeight = -11,  // 8 points
    .Controls = {{
        // Name, class, parent, left, top, width, height, text, bold, auto size, alignment, tab order
        {"Label1", C::Label, "", 16, 188, 313, 13, "", true, false, kCenter, -1},
        {"Label2", C::Label, "", 17, 5, 137, 13, "Укажите файл с базой", true, true, kLeft, -1},
        {"Button1", C::Button, "", 72, 49, 202, 25, "Start", false, false, kLeft, 0},
        {"GroupBox1", C::GroupBox, "", 77, 89, 193, 89, "Прогресс", false, false, kLeft, 1},
        {"Label3", C::Label, "GroupBox1", 8, 36, 79, 13, kPassCaptions[0], true, true, kLeft, -1},
        {"Label4", C::Label, "GroupBox1", 8, 60, 71, 13, kPassCaptions[1], true, true, kLeft, -1},
        {"Label5", C::Label, "GroupBox1", 112, 36, 72, 13, "0 / 0", false, false, kLeft, -1},
        {"Label6", C::Label, "GroupBox1", 112, 60, 73, 13, "0 / 0", false, false, kLeft, -1},
        {"JvFilenameEdit1", C::FilenameEdit, "", 17, 25, 305, 21, "", false, false, kLeft, 2},
        {"Memo1", C::Memo, "", 12, 217, 321, 113, "", false, false, kLeft, 3},
    }},
    .FileFilter = "Ostrello base (*.fdb)|*.fdb|All files (*.*)|*.*",
    .FileDialogTitle = "Укажите файл с базой Ostrello",
};

}  // namespace

const TFormDescription& Form1Description() { return kForm1; }

// The comparison is exact, including case, and an unknown name gives nullptr, which callers must
// check for.
const TFormControl* FindControl(std::string_view name) {
  for (const TFormControl& c : kForm1.Controls)
    if (name == c.Name) return &c;
  return nullptr;
}

bool TakesFocus(TControlClass kind) { return kind == C::Button || kind == C::FilenameEdit || kind == C::Memo; }

std::vector<const TFormControl*> TabChain() {
  // GroupBox1 has tab order 1 but takes no focus, so the chain is Button1 (0), JvFilenameEdit1
  // (2), Memo1 (3).
  std::vector<const TFormControl*> chain;
  // The group box holds nothing that takes the focus: the client area's order is all of it.
  for (const TFormControl& c : kForm1.Controls)
    if (*c.Parent == '\0' && c.TabOrder >= 0 && TakesFocus(c.Class)) chain.push_back(&c);
  // A stable sort keeps controls with equal tab orders in the table's order.
  std::stable_sort(chain.begin(), chain.end(),
                   [](const TFormControl* a, const TFormControl* b) { return a->TabOrder < b->TabOrder; });
  return chain;
}

}  // namespace ostconvert
