#pragma once
#include <QImage>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/tab_ctrl.h"
#include "ui/page.h"

class QScrollArea;
struct FIBITMAP;
struct Workbench;

// The view inside the main window: the device picture band over the tab control, which holds
// exactly one page at a time, in a scroll area: a window smaller than the page scrolls it
// instead of cutting it off. While long work runs, it stays on its page.
class CVelView : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<CPage*(int index, QWidget* parent)>;

    // Each tab's page is made when it is chosen, as the standard pages make it with the
    // workbench; `factory`, when given, makes them instead.
    CVelView(QWidget* parent, Workbench& bench, PageFactory factory = {});
    ~CVelView() override;

    void InitialUpdate();
    CPageTabCtrl* tabs() const { return tabs_; }
    CPage* currentPage() const { return page_; }
    // Tells the page shown that the drives changed.
    void DrivesChanged() {
        if (page_) page_->DrivesChanged();
    }
    int currentIndex() const { return current_; }
    bool hasDevicePicture() const { return picture_ != nullptr || drawing_ != nullptr; }
    QSize devicePictureSize() const {
        return drawing_ ? drawing_->defaultSize() : pictureImage_.size();
    }

    // The view's size at which the largest of the four pages shows whole.
    static QSize SizeShowingEveryPage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTabChanged(int index);
    void StepPage(int step);
    void ShowTabSelected(int index);  // marks a tab without switching pages
    void CreatePage(int index);
    // The new page's first control takes the focus, unless the tab row has it (its arrow keys
    // go on through the tabs).
    void FocusFirstControl();
    void Layout(int cx, int cy);

    Workbench& bench_;
    PageFactory factory_;
    CPageTabCtrl* tabs_;
    QScrollArea* scroller_;  // holds the page
    int current_ = 0;
    bool initialised_ = false;
    CPage* page_ = nullptr;
    FIBITMAP* picture_ = nullptr;
    QImage pictureImage_;
    // The shipped device drawing, when no picture is supplied.
    std::unique_ptr<QSvgRenderer> drawing_;
    bool changingTabItself_ = false;  // a tab marked by the view, not chosen by the user
};
