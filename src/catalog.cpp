// Placeholder until the catalog lands.
#include "catalog.h"

namespace tev {

const qmx_module mod_array[kCatalogRows] = {};

const qmx_module* findModuleByNumber(int) { return nullptr; }
int getModuleDataByModuleNumber(int, const char**, const char**, int*, int*) { return -1; }
int getModuleParameterDataByModuleNu(int, const char**) { return -1; }
const char* getModuleName(int) { return "FUBAR"; }
int getModuleNumberByName(std::string_view) { return 0; }
void getModuleInsOuts(std::string_view, int*, int*) {}

}  // namespace tev
