// tarvik_gen: prints the C code of a project's devices, functions and programs without a window.
#include "projectListing.h"

#include "atomicFile.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceCode.h"
#include "projectFileReader.h"
#include "standaloneProject.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

bool verbose = false;

// The engine's and Qt's own log lines would drown the output of a build step; the tool
// reports what matters itself.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (!verbose && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int fail(const QString& message, int code = Failure)
{
    std::fprintf(stderr, "tarvik_gen: %s\n", message.toLocal8Bit().constData());
    return code;
}

QList<QStandardItem*> devices(const cProjectModel& model)
{
    QList<QStandardItem*> list;
    const cProjectItem* root = model.root();
    if (model.currentProjectType() != 1 || !root)
        return list;
    for (int row = 0; row < root->rowCount(); ++row) {
        QStandardItem* child = root->child(row, 0);
        if (child && child->type() == DEVICE)
            list.append(child);
    }
    return list;
}

} // namespace

int main(int argc, char* argv[])
{
    // The editors are widgets, but nothing is shown: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik_gen"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Generates C from a Tarvik project file: by default the code of every device, exactly as the "
        "editor's \"Экспортировать\" shows it."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project file (.xml)."));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Only the device of this platform name."),
                                          QStringLiteral("name"));
    const QCommandLineOption itemOption(QStringLiteral("item"),
                                        QStringLiteral("Only this function or program (an ID from --list)."),
                                        QStringLiteral("id"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("List devices and items with their IDs instead."));
    const QCommandLineOption outputOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write to this file (replaced atomically)."),
                                          QStringLiteral("file"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Also print the log lines of the reader and of Qt."));
    parser.addOptions({deviceOption, itemOption, listOption, outputOption, verboseOption});

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral("\nTry 'tarvik_gen --help'."), UsageError);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Success);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    verbose = parser.isSet(verboseOption);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("expected exactly one project file.\nTry 'tarvik_gen --help'."), UsageError);
    const int modes = int(parser.isSet(deviceOption)) + int(parser.isSet(itemOption)) + int(parser.isSet(listOption));
    if (modes > 1)
        return fail(QStringLiteral("--device, --item and --list exclude each other."), UsageError);

    const QString projectFile = positional.first();
    StandaloneProject project;
    ProjectFileReader reader(project);
    if (!reader.read(projectFile))
        return fail(QStringLiteral("cannot read project \"%1\": %2")
                        .arg(QDir::toNativeSeparators(projectFile), reader.errorString()));
    const cProjectModel& model = *project.hostModel();

    QString text;
    if (parser.isSet(listOption)) {
        text = projectListing(model);
    } else if (parser.isSet(itemOption)) {
        const QString id = parser.value(itemOption);
        const QStandardItem* item = model.itemFromIndex(model.indexById(id));
        if (!item)
            return fail(QStringLiteral("no item with the ID \"%1\" (see --list).").arg(id));
        if (!itemCodeText(project, item, &text))
            return fail(QStringLiteral("\"%1\" is not a function, program or class.").arg(id));
    } else {
        const QList<QStandardItem*> all = devices(model);
        if (parser.isSet(deviceOption)) {
            const QString name = parser.value(deviceOption);
            if (!model.deviceItem(name))
                return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(name));
            text = deviceCodeText(project, name);
        } else {
            if (all.isEmpty())
                return fail(QStringLiteral("the project has no devices; use --item for a library's functions."));
            QStringList texts;
            for (const QStandardItem* device : all)
                texts.append(deviceCodeText(project, device->text()));
            text = texts.join(QLatin1Char('\n'));
        }
    }

    const QByteArray bytes = text.toUtf8();
    if (parser.isSet(outputOption)) {
        const QString outputFile = parser.value(outputOption);
        QString reason;
        if (!writeFileAtomically(outputFile, bytes, &reason))
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(outputFile), reason));
        return Success;
    }
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write to standard output."));
    return Success;
}
