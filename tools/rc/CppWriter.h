// Writes the compiled resources as C++: one constant byte array per resource and a function,
// `<symbol>_register_resources`, that hands them all to the kernel's resource registry. A
// static initialiser in the same file calls it, and the library target asks the linker to keep
// that function (and with it the initialiser); calling it again does nothing.
#pragma once

#include <string>
#include <vector>

#include "ResourceScript.h"

namespace rc {

std::string generate_cpp(const std::vector<Resource>& resources, const std::string& symbol, const std::string& script);
// A make-style dependency file: `target` depends on every file listed.
std::string generate_depfile(const std::string& target, const std::vector<std::string>& files);

}  // namespace rc
