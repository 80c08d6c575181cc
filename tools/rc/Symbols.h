// The constants that a resource script takes from the system headers (window, dialog and
// control styles, extended styles, dialog command ids, IDC_STATIC), with their documented
// values. A #define of the same name in the script or its header wins.
#pragma once

#include <cstdint>
#include <string>

namespace rc {

bool lookup_builtin(const std::string& name, int64_t& value);

}  // namespace rc
