// A factory defaults text as a server may send it.
#include <string>

#include "fuzz_support.h"
#include "params/factory_defaults.h"
#include "params/parameter_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InstallFuzzServices(), true);
    (void)ready;
    ParameterSet set;
    SetInternalDefaults(set);
    ApplyDefaultsText(set, std::string(reinterpret_cast<const char*>(data), size),
                      QuietFuzzPrompt(), [] {});
    return 0;
}
