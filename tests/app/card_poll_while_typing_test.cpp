// The card poll in the program's window: a card pulled and put back while a working time is
// typed. The device data is read apart from the window without its long work, so the window
// stays enabled, the field keeps the focus and what was typed, and nothing is shown.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "app/main_frame.h"
#include "app/vel_view.h"
#include "card/drive_tracking.h"
#include "resources/dialog_tables.h"
#include "support/device_file.h"
#include "support/finish_jobs.h"
#include "support/test_services.h"
#include "ui/dialog_builder.h"
#include "workbench/workbench.h"

namespace {

TEST(CardPollInTheWindow, ACardPulledAndPutBackLeavesATimeBeingTypedAsTyped) {
    SetCardPollIntervalMs(50);
    TestServices s;
    std::string card = s.AddCard('E');
    WriteBytes(card + "/device.dat", DeviceFileBytes("DEV-4711"));
    s.settings.WriteString("Device", "Drive", "E:");
    Workbench bench;
    bench.drive.RememberIn(s.settings);
    bench.drive.Choose("E:");
    auto frame = std::make_unique<CMainFrame>(bench);
    frame->view()->InitialUpdate();
    frame->ShowAsStored();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTabBar* bar = frame->view()->tabs()->bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());  // Parameter
    QTest::qWait(200);

    auto* field = Control<QLineEdit>(frame->view()->currentPage(), ParameterIds::FirstWorkingTime);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "1");
    s.drives.roots.erase('E');  // pulled
    QTest::qWait(300);
    EXPECT_TRUE(bench.summary.Slot(0).empty());  // the poll saw it go
    s.drives.roots['E'] = card;                  // and put back
    QTest::qWait(400);
    FinishJobs();
    EXPECT_EQ(bench.summary.Slot(0), "DEV-4711");  // and read it again
    QTest::keyClicks(field, "0");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), "10");
    EXPECT_TRUE(s.prompt.texts.empty()) << s.prompt.texts.front();
    frame.reset();
    SetCardPollIntervalMs(1000);
}

}  // namespace
