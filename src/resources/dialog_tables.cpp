/*
 * Describes five dialog pages as data, each a size and a list of controls with id, kind, text,
 * position and size, and turns a control's id back into a readable name. Four pages are written
 * out as literals, while the parameter page is put together by row helpers. Each table is a
 * function-local static, built on the first call and kept from then on, and the name lookup tells
 * pages apart by the address of that one object. Ids repeat between pages: 1315 is the device code
 * on the device page and a button on the parameter page.
 */
#include "resources/dialog_tables.h"

using K = ControlKind;

// Controls that share id 0 cannot be told apart by id, so a caption that code must reach needs an
// id of its own, as the value fields in the right-hand box have. Those values start as a single
// space.
const DialogSpec& DevicePageDialog() {
    static const DialogSpec d{
        402,
        133,
        {
            {0, K::GroupBox, "Drive", 7, 7, 218, 34},
            {0, K::Label, "SD card drive:", 19, 22, 49, 8},
            // wide enough for the volume's label or mount point beside the letter, and the
            // button that ejects the card beside it
            {1258, K::DropList, "", 80, 20, 100, 77, StyleNone, "SD card drive"},
            {1265, K::Button, "Eject", 184, 19, 34, 14, StyleNone, "Eject the SD card"},
            {0, K::GroupBox, "Software", 7, 50, 218, 72},
            {0, K::Label, "New software:", 19, 63, 54, 8},
            {1261, K::Edit, "", 17, 76, 172, 14, StyleNone, "New software"},
            {1262, K::Button, "...", 195, 76, 23, 14, StyleNone, "Choose new software"},
            {1263, K::Button, "Store on SD card", 19, 98, 82, 14},
            {1264, K::Button, "Check for updates", 117, 98, 82, 14},
            {0, K::GroupBox, "Information", 237, 7, 158, 115},
            {0, K::Label, "Device code", 250, 21, 44, 8},
            {1315, K::RightLabel, " ", 323, 21, 58, 8},
            {0, K::Label, "Software version", 250, 38, 54, 8},
            {1316, K::RightLabel, " ", 323, 38, 58, 8},
            {0, K::Label, "Hardware version", 250, 55, 56, 8},
            {1317, K::RightLabel, " ", 323, 55, 58, 8},
            {0, K::Label, "First use", 250, 72, 27, 8},
            {1318, K::RightLabel, " ", 323, 72, 58, 8},
            {0, K::Label, "Total runtime", 250, 89, 42, 8},
            {1335, K::RightLabel, " ", 323, 89, 58, 8},
            {0, K::Label, "Total water output", 250, 106, 58, 8},
            {1320, K::RightLabel, " ", 323, 106, 58, 8},
        }};
    return d;
}

namespace {

// One row of the totals: frame, caption, value and unit.
void TotalRow(std::vector<ControlSpec>& c, int id, const char* caption, const char* unit, int y) {
    // The frame starts 4 units above the text and is 15 high, so rows 14 apart share a border
    // line: y = 22 gives 18 to 33, and y = 36 starts at 32.
    c.push_back({0, K::Frame, "", 12, y - 4, 176, 15});
    c.push_back({0, K::Label, caption, 20, y, 80, 8});
    c.push_back({id, K::RightLabel, "", 115, y, 50, 8});
    c.push_back({0, K::Label, unit, 170, y, 14, 8});
}

// One row of an edited value: frame, caption(s), edit and unit.
void ValueRow(std::vector<ControlSpec>& c, int id, const char* caption, int smallId,
              const char* small, const char* unit, int y) {
    c.push_back({0, K::Frame, "", 205, y - 3, 178, 14});
    // A non-zero smallId splits the caption: a short symbol 8 units wide, then the smaller text at
    // 220 under its own id. With smallId 0 the caption takes the full 110 units and `small` is not
    // used.
    c.push_back({0, K::Label, caption, 212, y, smallId ? 8 : 110, 8});
    if (smallId) c.push_back({smallId, K::Label, small, 220, y, 100, 9});
    // The symbol alone would say little as a name, so it is spelled out: "T" with "Cold" and the
    // degree unit becomes "Temperature Cold (°C)", while "Max. output" with "ml" becomes "Max.
    // output (ml)".
    std::string name = smallId ? std::string("Temperature ") + small : caption;
    c.push_back({id, K::Edit, "", 331, y - 1, 30, 10, StyleNoBorder, name + " (" + unit + ")"});
    c.push_back({0, K::Label, unit, 364, y, 16, 8});
}

// The choices come as one string with a newline between them, so "Off\nOn" makes two entries. The
// caption serves twice, as the visible label and as the list's own name.
void OptionRow(std::vector<ControlSpec>& c, int id, const char* caption, const char* items, int y) {
    c.push_back({0, K::Frame, "", 205, y - 3, 178, 15});
    c.push_back({0, K::Label, caption, 212, y, 110, 8});
    c.push_back({id, K::DropList, items, 327, y - 2, 52, 60, StyleNone, caption});  // pick-only
}

// Runs once, as the initial value of the page's static table. The order of the calls is the order
// of the controls in the list, so a new row belongs where it is seen on the page, not at the end.
std::vector<ControlSpec> ParameterControls() {
    std::vector<ControlSpec> c;
    c.push_back({0, K::GroupBox, "Total amounts", 6, 7, 187, 130});
    TotalRow(c, 1328, "Ambient", "l", 22);
    TotalRow(c, 1329, "Chilled", "l", 36);
    TotalRow(c, 1330, "Sparkling", "l", 50);
    TotalRow(c, 1331, "Hot", "l", 63);
    TotalRow(c, 1332, "Sum", "l", 87);
    TotalRow(c, 1333, "Operating time", "h", 116);

    c.push_back({0, K::GroupBox, "Parameters", 199, 7, 190, 195});
    // The ids do not follow the rows: Hot is 1268 and Hot preheating below it 1267. Take each id
    // from its row and never count up from the first.
    ValueRow(c, 1266, "T", 1301, "Cold", "\u00b0C", 22);
    ValueRow(c, 1268, "T", 1302, "Hot", "\u00b0C", 36);
    ValueRow(c, 1267, "T", 1303, "Hot preheating", "\u00b0C", 50);
    ValueRow(c, 1376, "T", 1321, "Extra hot", "\u00b0C", 64);
    ValueRow(c, 1269, "Max. output", 0, "", "ml", 78);
    ValueRow(c, 1377, "Eco mode delay", 0, "", "min", 92);
    OptionRow(c, 1370, "Extra Hot", "Off\nOn", 112);
    OptionRow(c, 1371, "ECO-Mode", "Off\nAuto", 126);
    OptionRow(c, 1372, "CO2 Customizing", "Off\nOn", 140);
    OptionRow(c, 1373, "Portion Customizing", "Off\nStandard\nAdapted", 155);
    OptionRow(c, 1374, "Touch tones", "Off\nOn", 169);
    OptionRow(c, 1190, "Language", "English\nFrench\nGerman\nItalian\nRussian\nSpanish", 184);

    c.push_back({0, K::GroupBox, "Working times", 6, 210, 270, 138});
    c.push_back({1296, K::CheckBox, "24h", 21, 224, 40, 10});
    c.push_back({0, K::Label, "Start", 148, 232, 25, 8});
    c.push_back({0, K::Label, "End", 183, 232, 25, 8});
    const char* days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                          "Friday", "Saturday", "Sunday"};
    // Each day takes two consecutive ids, start on the even one and end on the odd one: Monday has
    // 1278 and 1279, Sunday (d = 6) has 1290 and 1291. ControlName relies on this pairing, so
    // another field per day would change the arithmetic there too.
    for (int d = 0; d < 7; ++d) {
        int y = 243 + 14 * d;
        c.push_back({0, K::Frame, "", 14, y - 3, 200, 14});
        c.push_back({0, K::Label, days[d], 21, y, 60, 8});
        c.push_back({1278 + 2 * d, K::Edit, "", 148, y - 1, 25, 10, StyleNoBorder,
                     days[d] + std::string(" start")});
        c.push_back({1279 + 2 * d, K::Edit, "", 183, y - 1, 25, 10, StyleNoBorder,
                     days[d] + std::string(" end")});
    }

    c.push_back({1313, K::Button, "Save to PC", 286, 218, 92, 14});
    c.push_back({1314, K::Button, "Load from PC", 286, 240, 92, 14});
    // Starts hidden but has its place reserved, from 269 to 283, so showing it moves no other
    // button.
    c.push_back({1311, K::Button, "Check for factory settings", 286, 269, 92, 14, StyleHidden});
    c.push_back({1315, K::Button, "Load from SD card", 286, 301, 92, 14});
    c.push_back({1312, K::Button, "Store on SD card", 286, 323, 92, 14});
    return c;
}

}  // namespace

// The size leaves 7 units beyond the outermost boxes: the parameters box ends at 199 + 190 = 389
// of 396, the working times at 210 + 138 = 348 of 355.
const DialogSpec& ParameterPageDialog() {
    static const DialogSpec d{396, 355, ParameterControls()};
    return d;
}

// The preview's group box carries an id, unlike the group boxes of the other pages, so this frame
// can be found by it.
const DialogSpec& ImagesPageDialog() {
    static const DialogSpec d{
        416,
        392,
        {
            {1373, K::GroupBox, "Preview", 61, 7, 179, 214},
            {0, K::Label, "Image file list:", 7, 222, 43, 8},
            {1365, K::ListBox, "", 7, 234, 290, 151, StyleNone, "Image file list"},
            {1366, K::Button, "Load image(s) from PC", 308, 234, 101, 14},
            {1367, K::Button, "Delete image", 308, 254, 101, 14},
            {1370, K::Button, "Move up", 308, 283, 101, 14},
            {1371, K::Button, "Move down", 308, 303, 101, 14},
            {1368, K::Button, "Load slideshow from PC", 308, 331, 101, 14},
            {1369, K::Button, "Save slideshow to PC", 307, 351, 102, 14},
            {1372, K::Button, "Save slideshow to SD card", 307, 371, 102, 14},
        }};
    return d;
}

// The edit fields lie on top of the screen pictures, and their positions count from the page, not
// from the picture. The first one, at 91, 46, falls inside the main picture, which spans 25 to 160
// across and 32 to 198 down. Moving a picture therefore means moving its fields by the same
// amount.
const DialogSpec& LabelsPageDialog() {
    static const DialogSpec d{
        491,
        401,
        {
            {0, K::Label, "Main", 23, 20, 135, 10},
            {0, K::Picture, ":/screens/main.svg", 25, 32, 135, 166},
            {0, K::Label, "CO2 customizing", 181, 19, 133, 10},
            {0, K::Picture, ":/screens/co2_customizing.svg", 180, 32, 135, 82},
            {0, K::Label, "CO2 empty", 181, 132, 133, 10},
            {0, K::Picture, ":/screens/co2_empty.svg", 181, 145, 135, 52},
            {0, K::Label, "Portion customizing", 333, 17, 135, 10},
            {0, K::Picture, ":/screens/portion_customizing.svg", 333, 30, 135, 166},
            {0, K::Label, "Hot water", 25, 204, 135, 10},
            {0, K::Picture, ":/screens/hot_water.svg", 26, 217, 135, 166},
            {0, K::Label, "Preheating", 186, 205, 132, 10},
            {0, K::Picture, ":/screens/preheating.svg", 181, 218, 135, 166},
            // The fields in the order of the screens, left to right and top to bottom, so that Tab
            // visits them as they are seen.
            {1376, K::Edit, "", 91, 46, 51, 16, StyleNone, "Main, line 1"},
            {1377, K::Edit, "", 92, 86, 53, 16, StyleNone, "Main, line 2"},
            {1378, K::Edit, "", 93, 126, 49, 16, StyleNone, "Main, line 3"},
            {1379, K::Edit, "", 95, 167, 50, 16, StyleNone, "Main, line 4"},
            {1382, K::Edit, "", 248, 44, 51, 16, StyleNone, "CO2 customizing, line 1"},
            {1383, K::Edit, "", 248, 85, 52, 16, StyleNone, "CO2 customizing, line 2"},
            {1380, K::Edit, "", 257, 156, 43, 16, StyleNone, "CO2 empty, line 1"},
            {1381, K::Edit, "", 257, 172, 43, 16, StyleNone, "CO2 empty, line 2"},
            {1384, K::Edit, "", 400, 44, 52, 16, StyleNone, "Portion customizing, line 1"},
            {1385, K::Edit, "", 401, 84, 52, 16, StyleNone, "Portion customizing, line 2"},
            {1386, K::Edit, "", 402, 126, 51, 16, StyleNone, "Portion customizing, line 3"},
            {1387, K::Edit, "", 95, 230, 50, 16, StyleRightAlign, "Hot water, line 1"},
            {1388, K::Edit, "", 95, 271, 49, 16, StyleRightAlign, "Hot water, line 2"},
            {1389, K::Edit, "", 215, 226, 65, 16, StyleNone, "Preheating, line 1"},
            {1390, K::Edit, "", 243, 244, 66, 16, StyleNone, "Preheating, line 2"},
            {1313, K::Button, "Save to PC", 373, 236, 92, 14},
            {1314, K::Button, "Load from PC", 373, 254, 92, 14},
            {1315, K::Button, "Load from SD card", 375, 335, 92, 14},
            {1312, K::Button, "Store on SD card", 375, 352, 92, 14},
        }};
    return d;
}

// Four buttons read "Browse...", so each has a longer name that tells which file it picks. The
// table's text holds its column headings, separated by newlines.
const DialogSpec& CardsPageDialog() {
    static const DialogSpec d{
        491,
        401,
        {
            {0, K::GroupBox, "Set for every card", 7, 7, 477, 90},
            {0, K::Label, "Firmware package:", 15, 23, 70, 10},
            {1401, K::Edit, "", 90, 21, 328, 13, StyleNone, "Firmware package"},
            {1402, K::Button, "Browse...", 424, 20, 52, 14, StyleNone,
             "Browse for the firmware package"},
            {0, K::Label, "Parameter file:", 15, 40, 70, 10},
            {1403, K::Edit, "", 90, 38, 328, 13, StyleNone, "Parameter file"},
            {1404, K::Button, "Browse...", 424, 37, 52, 14, StyleNone,
             "Browse for the parameter file"},
            {0, K::Label, "Slideshow:", 15, 57, 70, 10},
            {1405, K::Edit, "", 90, 55, 328, 13, StyleNone, "Slideshow"},
            {1406, K::Button, "Browse...", 424, 54, 52, 14, StyleNone, "Browse for the slideshow"},
            {0, K::Label, "Labels file:", 15, 74, 70, 10},
            {1407, K::Edit, "", 90, 72, 328, 13, StyleNone, "Labels file"},
            {1408, K::Button, "Browse...", 424, 71, 52, 14, StyleNone,
             "Browse for the labels file"},
            {1409, K::Button, "Write every card", 7, 104, 80, 14},
            {1415, K::Button, "Check every card", 93, 104, 80, 14},
            {1410, K::Button, "Retry failed", 179, 104, 60, 14},
            {1411, K::Button, "Stop", 245, 104, 50, 14},
            {1412, K::Button, "Open record folder", 394, 104, 90, 14},
            {1416, K::CheckBox, "Check each card before writing", 7, 122, 200, 10},
            {1414, K::Label, "", 7, 135, 477, 10},
            {1413, K::Table, "Reader\nLabel\nDevice code\nProgress\nResult", 7, 148, 477, 160,
             StyleNone, "Cards"},
            {0, K::GroupBox, "Pace along the card", 7, 312, 477, 82},
            {1417, K::Chart, "", 13, 323, 465, 67, StyleNone, "Pace along the card"},
        }};
    return d;
}

namespace {

struct NamedControl {
    int id;
    const char* name;
};

// Each list macro applies this one to its entries. The name is turned into a string as it is
// spelled, so renaming an identifier in a list also changes what ControlName returns. The comma at
// the end separates the array elements.
#define LUDRIN_NAMED_CONTROL(name, number) {number, #name},
const NamedControl kDeviceNames[] = {LUDRIN_DEVICE_CONTROLS(LUDRIN_NAMED_CONTROL)};
const NamedControl kParameterNames[] = {LUDRIN_PARAMETER_CONTROLS(LUDRIN_NAMED_CONTROL)};
const NamedControl kImagesNames[] = {LUDRIN_IMAGES_CONTROLS(LUDRIN_NAMED_CONTROL)};
const NamedControl kLabelsNames[] = {LUDRIN_LABELS_CONTROLS(LUDRIN_NAMED_CONTROL)};
const NamedControl kCardsNames[] = {LUDRIN_CARDS_CONTROLS(LUDRIN_NAMED_CONTROL)};
#undef LUDRIN_NAMED_CONTROL

// The array's length is deduced, so a list can grow without a count to update. The first match
// wins if an id is listed twice, and null tells the caller to try its other rules.
template <size_t N>
const char* FindName(const NamedControl (&names)[N], int id) {
    for (const NamedControl& n : names)
        if (n.id == id) return n.name;
    return nullptr;
}

// Must stay in the same order as the day rows of the parameter page, since an id's distance from
// the first working time picks the entry here.
const char* const kDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday"};

}  // namespace

// The page is recognised by address, so the caller must pass the reference returned by the page
// function. A copy matches no page and yields just the number. The comparisons call all five page
// functions, so the first call builds any table not built yet.
std::string ControlName(const DialogSpec& dialog, int id) {
    const char* name = nullptr;
    if (&dialog == &DevicePageDialog()) name = FindName(kDeviceNames, id);
    if (&dialog == &ImagesPageDialog()) name = FindName(kImagesNames, id);
    if (&dialog == &CardsPageDialog()) name = FindName(kCardsNames, id);
    if (&dialog == &ParameterPageDialog()) {
        name = FindName(kParameterNames, id);
        int t = id - ParameterIds::FirstWorkingTime;
        // Half the offset is the day and the remainder tells start from end: 3 gives entry 1 and
        // an odd remainder, "TuesdayEnd". The lower bound matters because -1 / 2 rounds to 0,
        // which would name the id just before the range "MondayEnd".
        if (!name && t >= 0 && t < 14) return std::string(kDays[t / 2]) + (t % 2 ? "End" : "Start");
    }
    if (&dialog == &LabelsPageDialog()) {
        name = FindName(kLabelsNames, id);
        int l = id - LabelsIds::FirstLabel;
        // Fifteen label fields are numbered from 1 by id and not by place on the page: offset 0 is
        // "Label1" and offset 14 is "Label15". A name from the list takes precedence.
        if (!name && l >= 0 && l < 15) return "Label" + std::to_string(l + 1);
    }
    // An id without a name comes back as its decimal digits, so the result is never empty for lack
    // of a match.
    return name ? name : std::to_string(id);
}
