/*
 * Forwards its parent to CPage, adding only its own Qt meta-object.
 */
#pragma once
#include "app/page.h"

class CImagesPage : public CPage {
    Q_OBJECT
public:
    explicit CImagesPage(QWidget* parent) : CPage(parent) {}
};
