/*
 * Paints pages white, with a palette that child widgets inherit, and hands out the shared prompt.
 */
#include "ui/page.h"

#include <QPainter>

#include "platform/services.h"

CPage::CPage(QWidget* parent) : QWidget(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    setPalette(p);
}

void CPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

// The services must hold a prompt before this is called.
Prompt& UserPrompt() { return *services().prompt; }
