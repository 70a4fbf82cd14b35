/*
 * Carries diagrams from the live documents to the checker in two halves. deviceSnapshot looks up
 * the document behind each diagram of a DeviceSource and keeps its recorded bytes; prepareCheck
 * loads those bytes into models of its own and hands these to the static checks and to
 * CheckUnit::make. Between them stands DiagramCopies, which owns the loaded models while the
 * FunctionSource values given out merely point at them. It finds a copy by the address of its
 * DiagramSnapshot, so the snapshot list must stay where it is until the work is done.
 */
#include "checkSnapshot.h"

#include "vpl/cAlgModel.h"
#include "elementPlace.h"
#include "staticChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

#include <QBuffer>
#include <QDataStream>
#include <QThread>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Without an owner the item fields and both byte arrays stay empty and the kind stays Function;
// only the function's head is kept.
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

// The data has to be set before the buffer is opened, because QBuffer ignores setData while it is
// open.
void loadBytes(vpl::cAlgModel* model, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    model->load(stream);
}

// Copies of the diagrams of every device. Reading them is most of the work and each is read on
// its own, so a few threads share it; every model is made by the thread that reads it (its
// signals stay direct) and then handed to the thread that asked, which uses and deletes it.
class DiagramCopies
{
public:
    // Gathers pointers to all diagrams in one flat list first, so that the reading can be divided
    // by index whatever device or class a diagram belongs to. The pointers later serve as keys,
    // hence the references in these loops: the address of a loop copy would match nothing.
    explicit DiagramCopies(const QList<DeviceSnapshot>& devices)
    {
        QVector<const DiagramSnapshot*> all;
        for (const DeviceSnapshot& device : devices) {
            for (const ClassSnapshot& classSnapshot : device.classes) {
                all << &classSnapshot.own;
                for (const DiagramSnapshot& method : classSnapshot.methods)
                    all << &method;
            }
            for (const QList<DiagramSnapshot>* list : {&device.functions, &device.programs})
                for (const DiagramSnapshot& diagram : *list)
                    all << &diagram;
        }
        // Sized before any thread starts and not resized while they run. Each index is written by
        // one thread, so no lock is needed.
        std::vector<Copy> copies(all.size());
        QThread* user = QThread::currentThread();
        // With 3 threads, the one starting at 1 reads diagrams 1, 4, 7 and so on, which spreads
        // large neighbours over the threads.
        const auto readEvery = [&](int first, int step) {
            for (int i = first; i < all.size(); i += step)
                copies[i] = read(*all.at(i), user);
        };
        // A small diagram is read faster than a thread starts.
        const int threads = qBound(1, all.size() / 16, qBound(1, QThread::idealThreadCount(), 4));
        // 40 diagrams give 40 / 16 = 2, so one helper works beside the current thread. Fewer than
        // 32 are read here alone, and four threads need at least 64 diagrams and four processor
        // cores.
        std::vector<std::unique_ptr<QThread>> helpers;
        for (int t = 1; t < threads; ++t) {
            helpers.emplace_back(QThread::create(readEvery, t, threads));
            helpers.back()->start();
        }
        readEvery(0, threads);
        // The helpers write into copies and use other locals by reference, and a QThread must not
        // be destroyed while it runs, so all must have ended before the results are touched.
        for (const auto& helper : helpers)
            helper->wait();
        // The owner is recorded before the move, which leaves copies[i].algorithm null. Its raw
        // pointers stay good, since moving a unique_ptr does not move the model.
        for (int i = 0; i < all.size(); ++i) {
            m_owners.insert(copies[i].algorithm.get(), copies[i].owner);
            m_copies.emplace(all.at(i), std::move(copies[i]));
        }
    }

    // The pointers are borrowed and die with this object. A diagram that is not one of the
    // constructor's own, even an equal copy of one, makes at() throw.
    FunctionSource source(const DiagramSnapshot& diagram) const
    {
        const Copy& copy = m_copies.at(&diagram);
        FunctionSource function;
        function.name = diagram.name;
        function.returnType = diagram.returnType;
        function.takesParameters = diagram.takesParameters;
        function.diagram = copy.algorithm.get();
        function.panel = copy.parameters.get();
        return function;
    }

    QList<FunctionSource> sources(const QList<DiagramSnapshot>& diagrams) const
    {
        QList<FunctionSource> functions;
        for (const DiagramSnapshot& diagram : diagrams)
            functions << source(diagram);
        return functions;
    }

    const DiagramOwners& owners() const { return m_owners; }

private:
    struct Copy
    {
        std::unique_ptr<vpl::cAlgModel> algorithm;
        std::unique_ptr<vpl::cAlgModel> parameters;
        DiagramOwner owner;
    };

    // Runs in whichever thread reads the diagram. moveToThread can only push an object away from
    // the thread it lives in, so the hand-over happens here, after loading.
    static Copy read(const DiagramSnapshot& diagram, QThread* user)
    {
        Copy copy;
        copy.algorithm = std::make_unique<vpl::cAlgModel>(vpl::cAlgModel::Mode::Algorithm);
        copy.parameters = std::make_unique<vpl::cAlgModel>(cAlgDocument::panelMode(diagram.kind));
        loadBytes(copy.algorithm.get(), diagram.algorithm);
        loadBytes(copy.parameters.get(), diagram.parameters);
        copy.algorithm->moveToThread(user);
        copy.parameters->moveToThread(user);
        copy.owner = DiagramOwner{diagram.itemId, diagram.itemName, diagram.kind, copy.algorithm.get(),
                                  copy.parameters.get()};
        return copy;
    }

    std::unordered_map<const DiagramSnapshot*, Copy> m_copies;
    DiagramOwners m_owners;
};

} // namespace

DeviceSnapshot deviceSnapshot(const cProject& project, const QString& device, const DeviceSource& source)
{
    // A FunctionSource knows its model but not its document, so this index leads from one to the
    // other. A model without a document gives null, which diagramSnapshot accepts.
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
    snapshot.cTypes = source.cTypes;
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
    // One set of copies serves all devices and must outlive the loop, as every source built below
    // points into it.
    const DiagramCopies copies(devices);
    for (const DeviceSnapshot& device : devices) {
        DeviceSource source;
        source.platformVariables = device.platformVariables;
        source.cTypes = device.cTypes;
        source.userVariables = device.userVariables;
        for (const ClassSnapshot& classSnapshot : device.classes)
            source.classes << ClassSource{copies.source(classSnapshot.own), copies.sources(classSnapshot.methods)};
        source.functions = copies.sources(device.functions);
        source.programs = copies.sources(device.programs);
        // Each device adds exactly one unit, so units keep the order of the devices.
        prepared.problems << deviceStaticProblems(copies.owners(), device.device, source);
        prepared.units << CheckUnit::make(copies.owners(), device.device, device.toolchain, source);
    }
    return prepared;
}
