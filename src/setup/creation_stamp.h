#pragma once
// The creation stamp the setup puts on the files and registry keys it creates: the whole seconds
// of the time stay, the part below the second becomes a value derived from the seconds. An
// installed file can thus be told from one copied in by other means.
#include <cstdint>

// t is a FILETIME value (100-ns units since 1601). The sum may pass into the next second.
uint64_t creation_stamp(uint64_t filetime);
