// SGEXP.DIR as the experiment windows, start-up and the model run read it:
// the records, the list lines, and the names of the last experiment's files
// with their checks.
#include "base/usererror.h"
#include "cropmodel/experiments.h"
#include "cropmodel/soils.h"
#include "fuzzing.h"

using namespace zarn;
using namespace zarn::cropmodel;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::put(kExperimentFile, data, size);
    try {
        const std::vector<ExperimentRecord> records = ReadExperiments(fuzz::dir());
        ReadExperimentList(fuzz::dir());
        if (!records.empty()) {
            ReadExperiment(fuzz::dir(), records.back().code());
            ExperimentListLine(records.back().line1);
        }
    } catch (const UserError &) {
    }
    for (int file : {1, 4, 5, 6, 7, 8, 9}) {
        try {
            LastExperimentFileName(fuzz::dir(), file, QStringLiteral("file"));
        } catch (const UserError &) {
        }
    }
    try {
        InitialConditionsFileName(fuzz::dir());
    } catch (const UserError &) {
    }
    return 0;
}
