#pragma once

#include "checkProblem.h"
#include "checkUnit.h"
#include "project/platformCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "codegen/unitText.h"

class cAlgDocument;
class cProject;

// One diagram as its document last recorded it, with what its function's head needs.
struct DiagramSnapshot
{
    QString itemId;
    QString itemName;
    cAlgDocument::Kind kind = cAlgDocument::Kind::Function;
    QString name;
    QString returnType;
    bool takesParameters = true;
    QByteArray algorithm;
    QByteArray parameters;
};

struct ClassSnapshot
{
    DiagramSnapshot own;
    QList<DiagramSnapshot> methods;
};

// What checking one device needs, in plain values: taking it costs next to nothing, and it may
// be read in any thread while the user goes on editing the live documents.
struct DeviceSnapshot
{
    QString device;
    PlatformToolchain toolchain;
    QList<GlobalVariable> platformVariables;
    QList<GlobalVariable> userVariables;
    QHash<QString, QString> cTypes;
    QList<ClassSnapshot> classes;
    QList<DiagramSnapshot> functions;
    QList<DiagramSnapshot> programs;
};

struct PreparedCheck
{
    QList<CheckUnit> units;
    QList<CheckProblem> problems; // the static ones, device by device
};

// The device's sources with each diagram replaced by its document's bytes. The documents'
// pending edits must have been committed.
DeviceSnapshot deviceSnapshot(const cProject& project, const QString& device, const DeviceSource& source);

// The units and static problems of the devices, made from copies of the diagrams read out of
// the snapshots' bytes: what the live models gave when the snapshots were taken. Touches no
// live document, so it may run in any thread.
PreparedCheck prepareCheck(const QList<DeviceSnapshot>& devices);
