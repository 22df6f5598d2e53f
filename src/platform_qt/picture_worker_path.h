#pragma once
#include <string>

// The picture worker program beside the running executable, or in ../libexec/ludrin/ of an
// installed one; "" when there is none (pictures are then decoded in the program itself).
std::string PictureWorkerPath();
