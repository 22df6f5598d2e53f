#pragma once
#include <string>

class CardSession;

// True when `path` (a card path such as "E:\pictures" or a native one) lies on a medium that
// takes no writes: the session's card is known to be write-protected, or the file system is
// mounted read-only.
bool IsWriteProtected(const CardSession& session, const std::string& path);
