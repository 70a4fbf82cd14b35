// bench_documents: what the documents and their history cost where a user meets them.
//   bench_documents undo [ELEMENTS...]    undo and redo of one edit on a shown 1280 x 900 editor,
//                                            with relayout and paint; the edit itself; the
//                                            history's memory (default 1,000, 5,000 and 25,000)
//   bench_documents instructions ELEMENTS  one edit, its undo and its redo on that editor, for
//                                            valgrind --tool=callgrind --collect-atstart=no
//                                            --toggle-collect=benchDocumentEdit (or ...Undo, ...Redo)
//   bench_documents history [ELEMENTS]     the undo step alone, on a document no view shows
//   bench_documents list [DIAGRAMS [ELEMENTS]]  tarvik_gen --list against reading, decoding and
//                                            loading the same diagrams alone
//   bench_documents open [DIAGRAMS [ELEMENTS]]  opening a project in the shown main window (860 x 650)
//   bench_documents read [FUNCTIONS...]   reading a project of that many small functions (default
//                                            5,000, 10,000 and 20,000), no window
// Run from the source tree (the platform catalogue is read from etc/).
#include "common/diagramGrower.h"
#include "editors/cAlgEditor.h"
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "vpl/cAddAction.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUndoStack>

#include <algorithm>

using namespace vpl;

namespace {

// Shared by all the modes. It is buffered, so main flushes it before returning; in open-child mode
// it also carries the figures to the parent process.
QTextStream out(stdout);

int elementCount(const cAlgModel& model)
{
    return bench::countElements(model.invisibleRootItem());
}

// Grown once for each size and seed, then read from its writing: every insert still repairs the
// whole diagram, so growing a large one is what a run spends most of its time on.
void grow(cAlgModel& model, int target, quint32 seed)
{
    static QHash<QPair<int, quint32>, QByteArray> grown;
    const auto key = qMakePair(target, seed);
    if (grown.contains(key)) {
        QDataStream in(grown.value(key));
        model.load(in);
        return;
    }
    bench::growDiagram(model, target, seed, bench::countElements);
    grown.insert(key, model.snapshot());
}

// Sorts its own copy. For an even count it returns the upper middle value: of 40 samples, the one
// at index 20. No samples give 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Returns the number that follows `field` in this process's status file, or -1 if the file does
// not open or no line starts with the field. The field includes its colon: from "VmHWM:   51200
// kB", "VmHWM:" gives 51200.
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Handling one round of events can post more, such as a layout followed by a paint, so several
// rounds are run. Otherwise work left over from showing a window would fall into the next
// measurement.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Renders straight into the image instead of asking for an update, so the painting is done when
// the call returns and falls inside the caller's timing. The white fill is timed with it.
void paint(cAlgView* view, QImage& frame)
{
    frame.fill(Qt::white);
    view->viewport()->render(&frame);
}

// Fewer runs on the large diagrams, where every run costs more than the machine's noise.
int repeats(int elements)
{
    return elements > 5000 ? 15 : 40;
}

// Undo of one insertion on a document no view shows (each followed by its redo).
QVector<double> undoAlone(int elements)
{
    QVector<double> times;
    QElapsedTimer timer;
    cAlgDocument alone(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__2"), QStringLiteral("g"));
    grow(*alone.algorithmModel(), elements, 11);
    alone.commitPendingEdit();
    alone.undoStack()->clear();
    const QList<cAlgItem*> gaps = alone.algorithmModel()->itemsOfKind(GAP);
    cAddAction(alone.algorithmModel(), gaps.at(gaps.size() / 2)->index(), ACTION).trigger();
    for (int i = 0; i < repeats(elements); ++i) {
        timer.start();
        alone.undoStack()->undo();
        times << timer.nsecsElapsed() / 1e6;
        alone.undoStack()->redo();
    }
    return times;
}

// An editor as a user has it: shown at 1280 x 900, its diagram grown to `elements` with no history.
struct ShownEditor
{
    // Grown before the editor shows it, as a project's diagram is read before it is opened (a
    // view that sees every insert lays out each time).
    explicit ShownEditor(int elements)
        : grown(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"))
        , editor(prepared(grown, elements))
        , document(editor.algDocument())
        , model(document->algorithmModel())
        , view(editor.algorithmView())
    {
        editor.resize(1280, 900);
        editor.show();
        settle();
        frame = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        paint(view, frame);
    }
    static cAlgDocument* prepared(cAlgDocument& document, int elements)
    {
        grow(*document.algorithmModel(), elements, 11);
        document.commitPendingEdit();
        document.undoStack()->clear();
        return &document;
    }
    cAlgDocument grown;
    cAlgEditor editor;
    cAlgDocument* document;
    cAlgModel* model;
    cAlgView* view;
    QImage frame;
};

// A user's insert below the gap through the action the editor offers, recorded as an undo step,
// laid out and painted. Not inlined, so that callgrind can count each alone.
extern "C" Q_NEVER_INLINE void benchDocumentEdit(ShownEditor* shown, cAlgItem* gap)
{
    cAddAction(shown->model, gap->index(), ACTION).trigger();
    paint(shown->view, shown->frame);
}

extern "C" Q_NEVER_INLINE void benchDocumentUndo(ShownEditor* shown)
{
    shown->document->undoStack()->undo();
    paint(shown->view, shown->frame);
}

extern "C" Q_NEVER_INLINE void benchDocumentRedo(ShownEditor* shown)
{
    shown->document->undoStack()->redo();
    paint(shown->view, shown->frame);
}

// Gaps anywhere in the diagram, picked once: an insert never drops a gap.
QVector<cAlgItem*> randomGaps(cAlgModel* model, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const QList<cAlgItem*> gaps = model->itemsOfKind(GAP);
    QVector<cAlgItem*> picked;
    for (int i = 0; i < count; ++i)
        picked << gaps.at(int(random.bounded(gaps.size())));
    return picked;
}

int undoBench(int elements)
{
    const int steps = 20;
    ShownEditor shown(elements);
    cAlgDocument* document = shown.document;
    const qint64 before = cAlgDocument::liveStateBytes();
    // The edits themselves, for comparison: the same insertion with its recording, relayout and paint.
    QVector<double> edits;
    QElapsedTimer timer;
    for (cAlgItem* gap : randomGaps(shown.model, steps, 5)) {
        shown.view->scrollTo(gap->index());
        paint(shown.view, shown.frame);
        timer.start();
        benchDocumentEdit(&shown, gap);
        edits << timer.nsecsElapsed() / 1e6;
    }
    const int count = document->undoStack()->count();
    const qint64 history = cAlgDocument::liveStateBytes() - before;

    QVector<double> undos, redos, undoModel;
    for (int i = 0; i < repeats(elements); ++i) {
        timer.start();
        document->undoStack()->undo();
        undoModel << timer.nsecsElapsed() / 1e6;
        paint(shown.view, shown.frame);
        undos << timer.nsecsElapsed() / 1e6;
        timer.start();
        benchDocumentRedo(&shown);
        redos << timer.nsecsElapsed() / 1e6;
    }
    // The same steps on the document alone: what the history itself takes, without the view.
    const QVector<double> bare = undoAlone(elements);
    out << QStringLiteral("undo on a shown 1280 x 900 editor, %1 elements (%2 after the steps):\n")
               .arg(elements).arg(elementCount(*shown.model));
    out << QStringLiteral("  undo + relayout + paint %1 ms, redo + relayout + paint %2 ms (medians of %3)\n")
               .arg(median(undos), 0, 'f', 2).arg(median(redos), 0, 'f', 2).arg(undos.size());
    out << QStringLiteral("  of which the undo step itself %1 ms (the document alone, no view: %2 ms)\n")
               .arg(median(undoModel), 0, 'f', 2).arg(median(bare), 0, 'f', 2);
    out << QStringLiteral("  the edit undone, for comparison: insertion + recording + relayout + paint %1 ms (median of %2)\n")
               .arg(median(edits), 0, 'f', 2).arg(edits.size());
    out << QStringLiteral("  %1 steps of history: %2 MB held by the steps (%3 KB per step)\n")
               .arg(count).arg(history / 1048576.0, 0, 'f', 2).arg(history / 1024.0 / qMax(1, count), 0, 'f', 1);
    out.flush();
    return 0;
}

// One edit, its undo and its redo after one of each to warm up, for callgrind.
int instructionRun(int elements)
{
    ShownEditor shown(elements);
    const QVector<cAlgItem*> gaps = randomGaps(shown.model, 2, 5);
    for (cAlgItem* gap : gaps) {
        shown.view->scrollTo(gap->index());
        paint(shown.view, shown.frame);
        benchDocumentEdit(&shown, gap);
        benchDocumentUndo(&shown);
        benchDocumentRedo(&shown);
    }
    return 0;
}

// A project of `diagrams` functions of `elements` elements each, written where asked.
bool makeProject(const QString& file, int diagrams, int elements)
{
    cProject project;
    const QString platform = QStringLiteral("МК 32 бит (Cortex-M)");
    project.setup(cProject::DeviceProject, QStringLiteral("Замер"), {platform});
    QStandardItem* functions = nullptr;
    // The search goes through the tree at all depths and does not stop at a match, so the last
    // FUNCTIONS item met is the one used.
    for (QStandardItem* item : project.model()->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive)) {
        if (item->type() == FUNCTIONS)
            functions = item;
    }
    if (!functions)
        return false;
    for (int i = 0; i < diagrams; ++i) {
        project.addItem(FUNCTION, QPersistentModelIndex(functions->index()));
        // The new function is read back as the last row of its section, and its id leads to its
        // document.
        const QString id = cProjectModel::itemId(functions->child(functions->rowCount() - 1, 0));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(id));
        if (!document)
            return false;
        // The seed differs from diagram to diagram but not from run to run: the diagrams vary,
        // while the file's content can be made again.
        grow(*document->algorithmModel(), elements, quint32(i + 1));
        document->commitPendingEdit();
        // Drops the undo steps only; the grown diagram stays and is what gets written.
        document->undoStack()->clear();
    }
    QString reason;
    return ProjectFileWriter(project).write(file, &reason);
}

// Reading, decoding and loading the diagrams alone: the floor of any reader.
double loadAlone(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(in.readAll());
    const QDomNodeList algorithms = doc.elementsByTagName(QStringLiteral("algorithm"));
    for (int i = 0; i < algorithms.size(); ++i) {
        const QByteArray bytes = QByteArray::fromBase64(algorithms.at(i).toElement().text().toLatin1());
        cAlgModel model(cAlgModel::Mode::Algorithm);
        QDataStream stream(bytes);
        model.load(stream);
    }
    return timer.nsecsElapsed() / 1e6;
}

// Wall time from launching the tool to its exit, so the cost of starting a process is included;
// listBench measures that cost separately with --version.
double runTool(const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(TARVIK_GEN_PATH), arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

int listBench(int diagrams, int elements)
{
    // The directory is removed when this object goes out of scope, so it has to outlive all the
    // runs that read the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xml"));
    if (!makeProject(file, diagrams, elements))
        return 1;
    QVector<double> tool, floor, start, inProcess;
    for (int i = 0; i < 7; ++i) {
        // Interleaved, so that the machine's moods fall on both alike.
        tool << runTool({QStringLiteral("--list"), file});
        floor << loadAlone(file);
        start << runTool({QStringLiteral("--version")});
        QElapsedTimer timer;
        timer.start();
        {
            // The inner braces put the project's destruction inside the timing as well.
            cProject project;
            ProjectFileReader(project).read(file);
        }
        inProcess << timer.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("tarvik_gen --list on %1 diagrams x %2 elements (%3 KB file), medians of 7:\n")
               .arg(diagrams).arg(elements).arg(QFileInfo(file).size() / 1024);
    out << QStringLiteral("  tarvik_gen --list            %1 ms (of which starting the program %2 ms)\n")
               .arg(median(tool), 7, 'f', 1).arg(median(start), 0, 'f', 1);
    out << QStringLiteral("  reading into the project     %1 ms (in process)\n").arg(median(inProcess), 7, 'f', 1);
    out << QStringLiteral("  reading, decoding, loading   %1 ms (in process, the floor)\n").arg(median(floor), 7, 'f', 1);
    // The tool pays for starting a process and the in-process reading does not, so only the first
    // ratio adds the start. With a tool time of 260 ms, a floor of 180 and a start of 20, it is
    // 260 / 200 = 1.30.
    out << QStringLiteral("  ratio: tool / (floor + start) %1, in process / floor %2\n")
               .arg(median(tool) / (median(floor) + median(start)), 0, 'f', 2)
               .arg(median(inProcess) / median(floor), 0, 'f', 2);
    return 0;
}

// Runs in a process of its own because VmHWM is a high-water mark that does not fall again: a
// second opening in the same process would report the peak of the first.
int openChild(const QString& file)
{
    const qint64 peakBefore = statusKb("VmHWM:");
    cMainWindow window;
    window.resize(860, 650);
    window.show();
    settle();
    QElapsedTimer timer;
    timer.start();
    QString reason;
    if (!window.readProject(file, &reason))
        return 1;
    // The queued layout and paint events are handled before the clock is read, so the time runs
    // until the window has dealt with them.
    settle();
    const double ms = timer.nsecsElapsed() / 1e6;
    // One line of three figures separated by spaces: milliseconds, peak in KB, and the peak before
    // the window was made. openBench splits on the spaces and expects exactly three.
    out << ms << ' ' << statusKb("VmHWM:") << ' ' << peakBefore << '\n';
    return 0;
}

int openBench(int diagrams, int elements)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("open.xml"));
    if (!makeProject(file, diagrams, elements))
        return 1;
    QVector<double> times, peaks;
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        // Starts this same executable again; main sends the open-child mode to openChild.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("open-child"), file});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        // A child that could not read the project prints no figures, so the count is not three and
        // the benchmark stops with status 1.
        if (figures.size() != 3)
            return 1;
        times << figures.at(0).toDouble();
        peaks << figures.at(1).toDouble() / 1024.0;
    }
    out << QStringLiteral("opening %1 diagrams x %2 elements (%3 MB file) in the shown 860 x 650 window:\n")
               .arg(diagrams).arg(elements).arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1);
    out << QStringLiteral("  %1 ms, peak memory %2 MB (medians of 3; the whole process)\n")
               .arg(median(times), 0, 'f', 0).arg(median(peaks), 0, 'f', 0);
    return 0;
}

// Reading alone, without any window: what grows with the number of items.
int readBench(const QList<int>& counts)
{
    QTemporaryDir dir;
    out << QStringLiteral("reading a project of N functions of 3 elements each (medians of 3):\n");
    for (const int count : counts) {
        const QString file = dir.filePath(QStringLiteral("read%1.xml").arg(count));
        if (!makeProject(file, count, 3))
            return 1;
        QVector<double> times;
        for (int i = 0; i < 3; ++i) {
            cProject project;
            QElapsedTimer timer;
            timer.start();
            if (!ProjectFileReader(project).read(file))
                return 1;
            times << timer.nsecsElapsed() / 1e6;
        }
        out << QStringLiteral("  %1 functions (%2 MB file): %3 ms\n")
                   .arg(count).arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1).arg(median(times), 0, 'f', 0);
        out.flush();
    }
    return 0;
}

} // namespace

// The reader's and writer's trace lines would bury the figures.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug, info and warning messages are dropped. What passes goes to stderr, so it does not mix
    // with the figures on stdout.
    if (type == QtFatalMsg || type == QtCriticalMsg)
        QTextStream(stderr) << message << '\n';
}

int main(int argc, char* argv[])
{
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0, QStringLiteral("undo"));
    const auto number = [&](int i, int fallback) { return args.size() > i ? args.at(i).toInt() : fallback; };
    int status = 2;
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args.at(i).toInt();
    if (mode == QLatin1String("undo")) {
        status = 0;
        for (int elements : sizes.isEmpty() ? QList<int>{1000, 5000, 25000} : sizes)
            status = qMax(status, undoBench(elements));
    } else if (mode == QLatin1String("instructions"))
        status = instructionRun(number(1, 1000));
    else if (mode == QLatin1String("history")) {
        out << QStringLiteral("undo of one insertion on a document alone (no view), %1 elements: %2 ms (median of 40)\n")
                   .arg(number(1, 1000)).arg(median(undoAlone(number(1, 1000))), 0, 'f', 2);
        status = 0;
    } else if (mode == QLatin1String("list"))
        status = listBench(number(1, 100), number(2, 200));
    else if (mode == QLatin1String("open"))
        status = openBench(number(1, 200), number(2, 500));
    else if (mode == QLatin1String("read")) {
        QList<int> counts;
        for (int i = 1; i < args.size(); ++i)
            counts << args.at(i).toInt();
        status = readBench(counts.isEmpty() ? QList<int>{5000, 10000, 20000} : counts);
    } else if (mode == QLatin1String("open-child") && args.size() == 2)
        status = openChild(args.at(1));
    out.flush();
    return status;
}
