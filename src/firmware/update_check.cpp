/*
 * Asks LinkList for entry 0 and passes it to `openUrl`; without one, nothing is opened here.
 */
#include "firmware/update_check.h"

#include <string>

#include "net/link_list.h"
#include "platform/prompt.h"

void OpenUpdatePage(Prompt& prompt, const std::function<bool(const std::string&)>& openUrl) {
    std::string url;
    if (!LinkList(0, url, prompt)) return;
    if (!openUrl(url)) prompt.Show("The update page could not be opened:\n" + url);
}
