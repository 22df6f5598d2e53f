#pragma once
#include <string>
#include <vector>

// Page layouts as data: every control with its number, kind, text and rectangle in dialog units.

enum class ControlKind {
    GroupBox,    // framed group with a caption
    Frame,       // untitled frame around one row
    Label,       // static text, left-aligned
    RightLabel,  // static text, right-aligned (read-only values)
    Edit,        // single-line edit, scrolls horizontally
    DropList,    // drop-down list without typing
    ListBox,
    Button,
    CheckBox,
    Picture,     // a screen picture; `text` names its resource
};

enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleHidden = 1,
    StyleNoBorder = 2,
    StyleRightAlign = 4,
    StyleSorted = 8,
};

struct ControlSpec {
    int id;  // 0 for controls the code never addresses
    ControlKind kind;
    const char* text;  // UTF-8; combo items separated by '\n'
    int x, y, width, height;
    unsigned style = StyleNone;
    std::string name = {};  // what a screen reader calls a control whose caption does not say it
};

struct DialogSpec {
    int id;
    int width, height;
    std::vector<ControlSpec> controls;
};

const DialogSpec& DevicePageDialog();     // 171
const DialogSpec& ParameterPageDialog();  // 172
const DialogSpec& ImagesPageDialog();     // 173
const DialogSpec& LabelsPageDialog();     // 181
