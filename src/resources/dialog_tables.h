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
    Picture,  // a screen picture; `text` names its resource
};

enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleHidden = 1,
    StyleNoBorder = 2,
    StyleRightAlign = 4,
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
    int width, height;  // the page's size in dialog units
    std::vector<ControlSpec> controls;
};

// The numbers of the controls that pages and tests address, by dialog. A number means a
// different control on another page (1312 and 1315, say), so each dialog has its own names.
namespace DeviceIds {
constexpr int DriveList = 1258, PackagePath = 1261, Browse = 1262, StorePackage = 1263,
              CheckForUpdates = 1264;
constexpr int DeviceCode = 1315, SoftwareVersion = 1316, HardwareVersion = 1317, FirstUse = 1318,
              TotalRuntime = 1335, TotalWaterOutput = 1320;
}  // namespace DeviceIds

namespace ParameterIds {
constexpr int AmbientTotal = 1328, ChilledTotal = 1329, SparklingTotal = 1330, HotTotal = 1331,
              SumTotal = 1332, OperatingTime = 1333;
constexpr int ColdTemp = 1266, HotTemp = 1268, PreheatTemp = 1267, ExtraHotTemp = 1376,
              MaxOutput = 1269, EcoModeDelay = 1377;
constexpr int ExtraHot = 1370, EcoMode = 1371, Co2Customizing = 1372, PortionCustomizing = 1373,
              TouchTones = 1374, Language = 1190;
constexpr int SmallCold = 1301, SmallHot = 1302, SmallPreheat = 1303, SmallExtraHot = 1321;
constexpr int Continuous = 1296;
constexpr int FirstWorkingTime = 1278;  // start of day d: + 2 * d; its end: + 2 * d + 1
constexpr int SaveToPc = 1313, LoadFromPc = 1314, CheckFactorySettings = 1311, LoadFromCard = 1315,
              StoreOnCard = 1312;
}  // namespace ParameterIds

namespace ImagesIds {
constexpr int Preview = 1373, SlideList = 1365, LoadImages = 1366, DeleteImage = 1367,
              MoveUp = 1370, MoveDown = 1371, LoadSlideshow = 1368, SaveToPc = 1369,
              SaveToCard = 1372;
}  // namespace ImagesIds

namespace LabelsIds {
constexpr int FirstLabel = 1376;  // the fifteen texts: + 0 to + 14, in the labels file's order
constexpr int SaveToPc = 1313, LoadFromPc = 1314, LoadFromCard = 1315, StoreOnCard = 1312;
}  // namespace LabelsIds

const DialogSpec& DevicePageDialog();     // 171
const DialogSpec& ParameterPageDialog();  // 172
const DialogSpec& ImagesPageDialog();     // 173
const DialogSpec& LabelsPageDialog();     // 181
