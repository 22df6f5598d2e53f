#include "firmware/update_check.h"

#include <string>

#include "net/link_list.h"
#include "platform/prompt.h"
#include "platform/services.h"

void OpenUpdatePage(Prompt& prompt) {
    std::string url;
    if (!LinkList(0, url, prompt)) return;
    if (!services().openUrl(url)) prompt.Show("The update page could not be opened:\n" + url);
}
