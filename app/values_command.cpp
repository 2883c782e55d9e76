/*
 * Prints the full values document, with an optional file's values laid over the defaults.
 */
#include "app/values_command.h"

#include <cstdio>

#include "app/options.h"
#include "app/values/values_document.h"

namespace app {

int runValues(const ValuesOptions& v) {
    // A refused file throws UsageError here, before anything is printed.
    const SceneValues values = v.valuesFile.empty() ? SceneValues{} : loadValuesFile(v.valuesFile);
    std::puts(valuesDocument(values, /*reasons=*/true).dump(2).c_str());
    return 0;
}

}  // namespace app
