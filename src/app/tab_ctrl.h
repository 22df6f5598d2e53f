#pragma once
#include <QTabBar>
#include <QWidget>

// The tab control of the view: a row of tabs over a framed area that holds the current page.
class CPageTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPageTabCtrl(QWidget* parent);
    QTabBar* bar() const { return bar_; }
    // Rows of tabs; the toolkit's tab bar scrolls instead of wrapping, so there is one.
    int RowCount() const { return 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
};
