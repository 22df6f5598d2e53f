#include "firmware/update_check.h"

#include <string>

#include "net/link_list.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"

void OpenUpdatePage() {
    std::string url;
    if (!LinkList(0, url)) return;
    if (!services().openUrl(url)) ShowMessage("The update page could not be opened:\n" + url);
}
