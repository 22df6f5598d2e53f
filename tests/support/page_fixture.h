#pragma once
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "support/test_services.h"
#include "ui/dialog_builder.h"
#include "support/finish_jobs.h"
#include "ui/page.h"
#include "workbench/workbench.h"

// A page made and shown offscreen as the tab host makes it, with the doubles installed and a
// workbench of its own.
template <typename Page>
class PageFixture {
public:
    PageFixture() : host(std::make_unique<QWidget>()) {
        host->resize(800, 760);
        bench.drive.RememberIn(s.settings);  // as the program remembers it in its settings
    }
    ~PageFixture() {
        page.reset();  // its timers stop: nothing polls the drives a test is taking down
        FinishJobs();
    }
    Page& Open() {
        page.reset();
        page = std::make_unique<Page>(host.get(), bench);
        page->setGeometry(5, 25, 780, 700);
        host->show();
        page->show();
        page->InitialUpdate();
        return *page;
    }
    template <typename T>
    T* Get(int id) {
        T* control = Control<T>(page.get(), id);
        if (!control) throw std::runtime_error("no control " + std::to_string(id));
        return control;
    }
    QLineEdit* Edit(int id) { return Get<QLineEdit>(id); }
    // Clicks the button and waits for the work it started.
    void Click(int id) {
        QTest::mouseClick(Get<QPushButton>(id), Qt::LeftButton);
        FinishJobs();
    }
    void Type(int id, const QString& text) {
        Edit(id)->selectAll();
        QTest::keyClicks(Edit(id), text);
    }
    void SetText(int id, const QString& text) { Edit(id)->setText(text); }

    TestServices s;
    Workbench bench;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Page> page;
};

// Makes the page as the tab host would and clicks its button with the mouse.
template <typename Page>
void ClickOn(Workbench& bench, int button) {
    QWidget host;
    Page page(&host, bench);
    page.InitialUpdate();
    QTest::mouseClick(Control<QPushButton>(&page, button), Qt::LeftButton);
    FinishJobs();
}
