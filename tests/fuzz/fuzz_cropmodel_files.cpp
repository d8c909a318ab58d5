// The crop-model text files the program reads line by line: crop
// management, the soil catalogue, the initial-soil, leaf and nitrogen
// catalogues and the model's OUT files. Every reader gets the same lines.
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/catalogues.h"
#include "cropmodel/inputfiles.h"
#include "cropmodel/modeloutput.h"
#include "cropmodel/soils.h"
#include "fuzzing.h"

using namespace zarn;
using namespace zarn::cropmodel;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QStringList lines = splitLines(fuzz::bytes(data, size));
    auto run = [](auto &&reader) {
        try {
            reader();
        } catch (const UserError &) {
        }
    };
    run([&] { CropManagementFromLines(lines); });
    run([&] { ParseSoilCatalogue(lines); });
    run([&] { FindCatalogueSoilInLines(lines, 1); });
    run([&] { InitialSoilBlockNames(lines); });
    run([&] { LeafGroupsFromLines(lines); });
    run([&] {
        for (const QString &line : lines)
            NitrogenRecordFromLine(line);
    });
    run([&] { ScanModelOutputLines(lines); });
    run([&] { CalculationYieldFromLines(lines); });
    return 0;
}
