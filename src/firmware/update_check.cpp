#include "firmware/update_check.h"

#include <string>

#include "net/link_list.h"
#include "platform/services.h"

void OpenUpdatePage() {
    std::string url;
    if (!LinkList(0, url)) return;
    if (services().openUrl) services().openUrl(url);
}
