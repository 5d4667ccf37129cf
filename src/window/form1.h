// The main window's form description, one table for every window: the window's
// caption, bounds and font, and each control's name, class, parent, bounds,
// text at start, font style and tab order, in the order the description lists
// and creates them. The Win32 window is built from it; the Qt window is built
// from Unit1.ui, which its tests keep equal to it. Texts are UTF-8.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace ostconvert {

enum class TControlClass { Label, Button, GroupBox, FilenameEdit, Memo };

enum class TTextAlignment { Left, Center };

struct TFormControl {
  const char* Name;
  TControlClass Class;
  const char* Parent;            // "" for the window's client area, else the control's name
  int Left, Top, Width, Height;  // pixels at 96 pixels per inch, inside the parent
  const char* Text;              // the caption, or the text at start
  bool Bold;                     // the window font, bold; otherwise the window font
  bool AutoSize;                 // sizes itself to its text at its place; the bounds are the designed ones
  TTextAlignment Alignment;      // a label's text
  int TabOrder;                  // among the parent's controls; -1: none
};

struct TFormDescription {
  const char* Name;   // the window's name, heading its components' name paths
  const char* Class;  // its class
  const char* Caption;
  int Left, Top, Width, Height;  // outer bounds, pixels at 96 pixels per inch
  const char* FontName;
  int FontHeight;  // negative: the character height in pixels at 96 pixels per inch
  std::array<TFormControl, 10> Controls;
  // The file field's dialog: its type list (description|pattern pairs) and title.
  const char* FileFilter;
  const char* FileDialogTitle;

  // The font's size in points, as FontHeight gives it at 96 pixels per inch.
  int FontPointSize() const { return (-FontHeight * 72 + 48) / 96; }
};

const TFormDescription& Form1Description();

// The control of that name; nullptr when there is none.
const TFormControl* FindControl(std::string_view name);

// Whether a control of the class takes the keyboard focus (and so a place in
// the Tab order): buttons, the file field and the memo; labels and group boxes
// do not.
bool TakesFocus(TControlClass kind);

// The controls that Tab goes through, in tab order: the focus goes first to the
// first of them.
std::vector<const TFormControl*> TabChain();

}  // namespace ostconvert
