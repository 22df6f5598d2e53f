#include "app/standard_pages.h"

#include "device/device_page.h"
#include "labels/labels_page.h"
#include "params/parameter_page.h"
#include "slideshow/images_page.h"

CPage* MakeStandardPage(int index, QWidget* parent) {
    switch (index) {
        case 0:
            return new CDevicePage(parent);
        case 1:
            return new CParameterPage(parent);
        case 2:
            return new CImagesPage(parent);
        default:
            return new CLabelsPage(parent);
    }
}
