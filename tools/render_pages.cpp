// Renders the main window with each of its four pages to PNG files, offscreen, for the README.
// A made-up card with a device.dat, a few slides and the shipped device picture stand in for a
// technician's machine. Usage: render_pages OUTPUT_DIR (run with QT_QPA_PLATFORM=offscreen).
#include <FreeImage.h>

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main_frame.h"
#include "app/vel_view.h"
#include "card/drive_tracking.h"
#include "device/card_poll.h"
#include "platform/services.h"
#include "slideshow/slide_list.h"
#include "support/fixed_drives.h"
#include "support/memory_settings_store.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompt.h"
#include "workbench/workbench.h"

namespace {

// Builds the 59-byte file in memory. Bytes not set here stay zero because the array has an
// initializer, and the text fields are copied without a terminator: V01.12 fills bytes 26 to 31
// and HW-3B follows directly at 32.
void WriteDeviceFile(const std::string& path) {
    unsigned char bytes[59] = {1};
    std::memcpy(bytes + 1, "VEL-2210-047", 12);
    bytes[25] = 5;
    std::memcpy(bytes + 26, "V01.12", 6);
    std::memcpy(bytes + 32, "HW-3B", 5);
    bytes[38] = 14, bytes[39] = 3, bytes[40] = 24;
    // The counters start three bytes apart, low byte first, with the third byte left zero: 0x6A,
    // 0x2D reads as 0x2D6A, which is 11626.
    bytes[41] = 0x6A, bytes[42] = 0x2D;  // runtime 11626
    bytes[44] = 0x10, bytes[45] = 0x27;  // ambient 10000
    bytes[47] = 0x88, bytes[48] = 0x13;  // chilled 5000
    bytes[50] = 0xE8, bytes[51] = 0x03;  // sparkling 1000
    bytes[53] = 0xF4, bytes[54] = 0x01;  // hot 500
    bytes[56] = 0x40, bytes[57] = 0x1F;  // operating time 8000
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller goes on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// Returns a new 24-bit bitmap that the caller must take ownership of. The formulas stay within a
// byte without clamping: blue runs from 150 to 229, and green from 40 to 239. The shift moves the
// column where green falls back to 40: x = 200 for shift 0, x = 110 for shift 90.
FIBITMAP* Gradient(int shift) {
    FIBITMAP* b = FreeImage_Allocate(240, 320, 24);
    for (int y = 0; y < 320; ++y) {
        BYTE* row = FreeImage_GetScanLine(b, y);
        for (int x = 0; x < 240; ++x) {
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(150 + y / 4);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>((x + shift) % 200 + 40);
            // FreeImage counts scan lines from the bottom, so the band of constant red is the
            // lowest 100 rows of the picture.
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(y < 100 ? 60 : 20 + x / 3);
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is built, because Qt removes the options it recognises from argc
    // and argv; what remains must be the program name and the output directory.
    if (argc != 2) return 2;
    std::string out = argv[1];
    std::string card = (std::filesystem::temp_directory_path() / "ludrin-pages-card").string();
    std::filesystem::create_directories(card);
    WriteDeviceFile(card + "/device.dat");

    MemorySettingsStore settings;
    FixedDrives drives;
    drives.roots['C'] = std::string(1, '/');  // (a literal here trips a false -Wrestrict in GCC 12)
    drives.roots['E'] = card;
    drives.descriptions['C'] = drives.roots['C'];
    drives.descriptions['E'] = "SDCARD";
    ScriptedPrompt prompt;
    ScriptedFileDialogs dialogs;
    Services& s = services();
    // The record points at locals of main. They are declared before the workbench and the window,
    // so they are destroyed after them.
    s.settings = &settings;
    s.drives = &drives;
    s.prompt = &prompt;
    s.dialogs = &dialogs;
    s.nowSeconds = [] { return 0LL; };
    s.executableDir = QCoreApplication::applicationDirPath().toStdString();
    // Stored before the workbench and window exist, so the values are there from their
    // construction on.
    settings.WriteString("Device", "Drive", "E:");
    settings.WriteString("Device", "Firmware", "/home/tech/firmware/VEL_FW_1.12.zip");
    settings.WriteInt("Main Window", "w", 760);
    settings.WriteInt("Main Window", "h", 760);

    Workbench bench;
    // The drive must be chosen before the poll below, which works on bench.drive.
    bench.drive.Choose("E:");
    // The card's summary, as a poll would have made it.
    PollCardDrive(bench.drive, bench.deviceBlock, bench.summary);
    CMainFrame frame(bench);
    frame.view()->InitialUpdate();
    frame.show();
    frame.setWindowTitle("Ludrin Version 1.12");
    const char* names[] = {"device", "parameter", "images", "labels"};
    for (int tab = 0; tab < 4; ++tab) {
        // The slides are added just before the third page is shown, so the first two pictures are
        // taken with none added, while the labels page still has both.
        if (tab == 2) {
            bench.slides.Append(MakeListDisplayText("pict0000.bmp", "/home/tech/pictures/lake.jpg"),
                                OwnedPicture(Gradient(0)));
            bench.slides.Append(
                MakeListDisplayText("pict0001.bmp", "/home/tech/pictures/office.png"),
                OwnedPicture(Gradient(90)));
        }
        frame.view()->tabs()->bar()->setCurrentIndex(tab);
        // Lets pending layout and paint events run, so that the grab shows the page just selected.
        app.processEvents();
        QDir().mkpath(QString::fromStdString(out));
        frame.grab().save(QString::fromStdString(out + "/" + names[tab] + ".png"));
    }
    std::filesystem::remove_all(card);
    return 0;
}
