/*
 * Holds the table that ties each tab's caption and dialog to a function making its page. A row's
 * position is the tab index the view passes to its page factory.
 */
#include "app/standard_pages.h"

#include "pages/cards_page.h"
#include "pages/device_page.h"
#include "pages/images_page.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "resources/strings.h"

namespace {
// Gives every page class a plain function of one signature, which the table can store as a
// pointer.
template <typename Page>
CPage* Make(QWidget* parent, Workbench& bench) {
    return new Page(parent, bench);
}
}  // namespace

const std::vector<PageKind>& StandardPages() {
    static const std::vector<PageKind> pages = {
        {IDS_TAB_DEVICE, DevicePageDialog, Make<CDevicePage>},
        {IDS_TAB_PARAMETER, ParameterPageDialog, Make<CParameterPage>},
        {IDS_TAB_IMAGES, ImagesPageDialog, Make<CImagesPage>},
        {IDS_TAB_LABELS, LabelsPageDialog, Make<CLabelsPage>},
        {IDS_TAB_CARDS, CardsPageDialog, Make<CCardsPage>},
    };
    return pages;
}
