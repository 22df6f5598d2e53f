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
    Table,    // rows of read-only cells; `text` holds the column captions separated by '\n'
    Chart,    // a card's pace along its room (ui/speed_chart.h)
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

// The numbers of the controls that pages and tests address, by dialog, each with the name it
// carries as its objectName (DeviceIds::StoreOnCard is the control named "StoreOnCard"). A
// number means a different control on another page (1312 and 1315, say), so each dialog has
// its own names.
// clang-format off
#define LUDRIN_DEVICE_CONTROLS(X) \
    X(DriveList, 1258)            \
    X(PackagePath, 1261)          \
    X(Browse, 1262)               \
    X(StoreOnCard, 1263)          \
    X(CheckForUpdates, 1264)      \
    X(Eject, 1265)                \
    X(DeviceCode, 1315)           \
    X(SoftwareVersion, 1316)      \
    X(HardwareVersion, 1317)      \
    X(FirstUse, 1318)             \
    X(TotalRuntime, 1335)         \
    X(TotalWaterOutput, 1320)

#define LUDRIN_PARAMETER_CONTROLS(X) \
    X(AmbientTotal, 1328)            \
    X(ChilledTotal, 1329)            \
    X(SparklingTotal, 1330)          \
    X(HotTotal, 1331)                \
    X(SumTotal, 1332)                \
    X(OperatingTime, 1333)           \
    X(ColdTemp, 1266)                \
    X(HotTemp, 1268)                 \
    X(PreheatTemp, 1267)             \
    X(ExtraHotTemp, 1376)            \
    X(MaxOutput, 1269)               \
    X(EcoModeDelay, 1377)            \
    X(ExtraHot, 1370)                \
    X(EcoMode, 1371)                 \
    X(Co2Customizing, 1372)          \
    X(PortionCustomizing, 1373)      \
    X(TouchTones, 1374)              \
    X(Language, 1190)                \
    X(SmallCold, 1301)               \
    X(SmallHot, 1302)                \
    X(SmallPreheat, 1303)            \
    X(SmallExtraHot, 1321)           \
    X(Continuous, 1296)              \
    X(SaveToPc, 1313)                \
    X(LoadFromPc, 1314)              \
    X(CheckFactorySettings, 1311)    \
    X(LoadFromCard, 1315)            \
    X(StoreOnCard, 1312)

#define LUDRIN_IMAGES_CONTROLS(X) \
    X(Preview, 1373)              \
    X(SlideList, 1365)            \
    X(LoadImages, 1366)           \
    X(DeleteImage, 1367)          \
    X(MoveUp, 1370)               \
    X(MoveDown, 1371)             \
    X(LoadSlideshow, 1368)        \
    X(SaveToPc, 1369)             \
    X(SaveToCard, 1372)

#define LUDRIN_LABELS_CONTROLS(X) \
    X(SaveToPc, 1313)             \
    X(LoadFromPc, 1314)           \
    X(LoadFromCard, 1315)         \
    X(StoreOnCard, 1312)

#define LUDRIN_CARDS_CONTROLS(X) \
    X(FirmwarePath, 1401)        \
    X(BrowseFirmware, 1402)      \
    X(ParametersPath, 1403)      \
    X(BrowseParameters, 1404)    \
    X(SlideshowPaths, 1405)      \
    X(BrowseSlideshow, 1406)     \
    X(LabelsPath, 1407)          \
    X(BrowseLabels, 1408)        \
    X(WriteEveryCard, 1409)      \
    X(RetryFailed, 1410)         \
    X(Stop, 1411)                \
    X(OpenRecordFolder, 1412)    \
    X(CardTable, 1413)           \
    X(Status, 1414)              \
    X(CheckEveryCard, 1415)      \
    X(CheckBeforeWriting, 1416)  \
    X(PaceChart, 1417)

// clang-format on

#define LUDRIN_CONTROL_ID(name, number) name = number,

namespace DeviceIds {
enum : int { LUDRIN_DEVICE_CONTROLS(LUDRIN_CONTROL_ID) };
}  // namespace DeviceIds

namespace ParameterIds {
enum : int { LUDRIN_PARAMETER_CONTROLS(LUDRIN_CONTROL_ID) };
// The fourteen working times, named "MondayStart" to "SundayEnd": the start of day d (Monday
// 0) is + 2 * d, its end + 2 * d + 1.
constexpr int FirstWorkingTime = 1278;
}  // namespace ParameterIds

namespace ImagesIds {
enum : int { LUDRIN_IMAGES_CONTROLS(LUDRIN_CONTROL_ID) };
}  // namespace ImagesIds

namespace LabelsIds {
enum : int { LUDRIN_LABELS_CONTROLS(LUDRIN_CONTROL_ID) };
// The fifteen texts, named "Label1" to "Label15": + 0 to + 14, in the labels file's order.
constexpr int FirstLabel = 1376;
}  // namespace LabelsIds

namespace CardsIds {
enum : int { LUDRIN_CARDS_CONTROLS(LUDRIN_CONTROL_ID) };
// The table's columns.
enum Column : int { Reader, Label, DeviceCode, Progress, Result };
}  // namespace CardsIds

const DialogSpec& CardsPageDialog();
const DialogSpec& DevicePageDialog();     // 171
const DialogSpec& ParameterPageDialog();  // 172
const DialogSpec& ImagesPageDialog();     // 173
const DialogSpec& LabelsPageDialog();     // 181

// The objectName of control `id` of the dialog: its name above, else its number in decimal.
std::string ControlName(const DialogSpec& dialog, int id);
