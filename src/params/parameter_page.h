#pragma once
#include "app/page.h"

class CParameterPage : public CPage {
    Q_OBJECT
public:
    explicit CParameterPage(QWidget* parent) : CPage(parent) {}
};
