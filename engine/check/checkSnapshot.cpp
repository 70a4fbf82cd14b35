#include "checkSnapshot.h"

#include "cAlgModel.h"
#include "elementPlace.h"
#include "staticChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

#include <QBuffer>
#include <QDataStream>

#include <memory>
#include <vector>

namespace {

DiagramSnapshot diagramSnapshot(const FunctionSource& function, const cAlgDocument* owner)
{
    DiagramSnapshot diagram;
    diagram.name = function.name;
    diagram.returnType = function.returnType;
    diagram.takesParameters = function.takesParameters;
    if (owner) {
        diagram.itemId = owner->id();
        diagram.itemName = owner->name();
        diagram.kind = owner->kind();
        diagram.algorithm = owner->algorithmBytes();
        diagram.parameters = owner->parametersBytes();
    }
    return diagram;
}

void loadBytes(vpl::cAlgModel* model, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    model->load(stream);
}

// The models of one device's copies; they live and die in the thread that reads them.
class DeviceCopies
{
public:
    FunctionSource source(const DiagramSnapshot& diagram)
    {
        auto algorithm = std::make_unique<vpl::cAlgModel>(vpl::cAlgModel::AlgorithmMode);
        auto parameters = std::make_unique<vpl::cAlgModel>(diagram.kind);
        loadBytes(algorithm.get(), diagram.algorithm);
        loadBytes(parameters.get(), diagram.parameters);
        FunctionSource function;
        function.name = diagram.name;
        function.returnType = diagram.returnType;
        function.takesParameters = diagram.takesParameters;
        function.diagram = algorithm.get();
        function.panel = parameters.get();
        m_owners.insert(algorithm.get(),
                        DiagramOwner{diagram.itemId, diagram.itemName, diagram.kind, algorithm.get(), parameters.get()});
        m_models.push_back(std::move(algorithm));
        m_models.push_back(std::move(parameters));
        return function;
    }

    QList<FunctionSource> sources(const QList<DiagramSnapshot>& diagrams)
    {
        QList<FunctionSource> functions;
        for (const DiagramSnapshot& diagram : diagrams)
            functions << source(diagram);
        return functions;
    }

    const DiagramOwners& owners() const { return m_owners; }

private:
    std::vector<std::unique_ptr<vpl::cAlgModel>> m_models;
    DiagramOwners m_owners;
};

} // namespace

DeviceSnapshot deviceSnapshot(const cProject& project, const QString& device, const DeviceSource& source)
{
    QHash<const vpl::cAlgModel*, const cAlgDocument*> documents;
    for (const cItemDocument* document : project.documents())
        if (auto* alg = qobject_cast<const cAlgDocument*>(document))
            documents.insert(alg->algorithmModel(), alg);
    const auto snapshotOf = [&](const FunctionSource& function) {
        return diagramSnapshot(function, documents.value(function.diagram));
    };
    DeviceSnapshot snapshot;
    snapshot.device = device;
    snapshot.toolchain = platformToolchain(device);
    snapshot.platformVariables = source.platformVariables;
    snapshot.userVariables = source.userVariables;
    for (const ClassSource& classSource : source.classes) {
        ClassSnapshot copy{snapshotOf(classSource.own), {}};
        for (const FunctionSource& method : classSource.methods)
            copy.methods << snapshotOf(method);
        snapshot.classes << copy;
    }
    for (const FunctionSource& function : source.functions)
        snapshot.functions << snapshotOf(function);
    for (const FunctionSource& program : source.programs)
        snapshot.programs << snapshotOf(program);
    return snapshot;
}

PreparedCheck prepareCheck(const QList<DeviceSnapshot>& devices)
{
    PreparedCheck prepared;
    for (const DeviceSnapshot& device : devices) {
        DeviceCopies copies;
        DeviceSource source;
        source.platformVariables = device.platformVariables;
        source.userVariables = device.userVariables;
        for (const ClassSnapshot& classSnapshot : device.classes)
            source.classes << ClassSource{copies.source(classSnapshot.own), copies.sources(classSnapshot.methods)};
        source.functions = copies.sources(device.functions);
        source.programs = copies.sources(device.programs);
        prepared.problems << deviceStaticProblems(copies.owners(), device.device, source);
        prepared.units << CheckUnit::make(copies.owners(), device.device, device.toolchain, source);
    }
    return prepared;
}
