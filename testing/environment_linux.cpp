/*
 * POSIX setenv, overwriting any value, and unsetenv; an empty value stays set here.
 */
#include <cstdlib>

#include "testing/environment.h"

const bool EmptyValuesStaySet = true;

void SetVariable(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void UnsetVariable(const std::string& name) { unsetenv(name.c_str()); }
