/*
 * Walks the project's devices in tree order and gives either finished check units or snapshots to
 * build them from; an empty device name selects every device, and a name that matches none gives
 * an empty list.
 */
#include "deviceChecks.h"

#include "project/cProjectModel.h"
#include "staticChecks.h"
#include "documents/deviceSources.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "project/projectTree.h"

QList<CheckUnit> deviceCheckUnits(const cProject& host, QList<CheckProblem>* staticProblems, const QString& onlyDevice)
{
    QList<CheckUnit> units;
    for (QStandardItem* device : deviceItems(host.model())) {
        if (!onlyDevice.isEmpty() && device->text() != onlyDevice)
            continue;
        const DeviceSource source = deviceSource(host, device);
        // The problems and the unit come from one reading of the sources, so they describe the
        // same state.
        if (staticProblems)
            *staticProblems << deviceStaticProblems(host, device->text(), source);
        units << CheckUnit::make(host, device->text(), source);
    }
    return units;
}

QList<DeviceSnapshot> deviceCheckSnapshots(cProject& host, const QString& onlyDevice)
{
    // Must precede deviceSource below, or the snapshots would miss text still being typed.
    for (cItemDocument* document : host.documents())
        document->commitPendingEdit();
    QList<DeviceSnapshot> snapshots;
    for (QStandardItem* device : deviceItems(host.model())) {
        if (!onlyDevice.isEmpty() && device->text() != onlyDevice)
            continue;
        snapshots << deviceSnapshot(host, device->text(), deviceSource(host, device));
    }
    return snapshots;
}
