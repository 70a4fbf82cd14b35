// tarvik_gen: prints the C code of a project's devices, functions and programs without a window.
#include "diagramRender.h"
#include "projectListing.h"

#include "atomicFile.h"
#include "checkCommand.h"
#include "runCommand.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceCode.h"
#include "projectFileReader.h"
#include "projectTree.h"
#include "documents/cProject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Codes 3 and 4 are missing here because they come straight from runCheck and runItem, whose
// results main returns unchanged.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// A global because Qt takes the message handler as a plain function, which cannot carry state. It
// stays false until the command line is parsed, so earlier log lines are dropped even with
// --verbose.
bool verbose = false;

// The engine's and Qt's own log lines would drown the output of a build step; the tool
// reports what matters itself.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A fatal message passes even when quiet: Qt ends the program after the handler returns, and
    // this line is then the only explanation.
    if (!verbose && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Hands the code back so that a caller can report and leave in one statement, as in return
// fail(text, UsageError). Standard error is used so that generated code on standard output stays
// free of messages.
int fail(const QString& message, int code = Failure)
{
    std::fprintf(stderr, "tarvik_gen: %s\n", message.toLocal8Bit().constData());
    return code;
}

// Says which items were not read whole. True when a diagram is damaged: code generated from what
// could be read would look whole and be wrong, so none is written.
bool reportDamage(const ReadDamage& damage)
{
    // The two tests are independent, so an item can get both lines. Here fail is used only for its
    // output, and its return value is dropped.
    for (const ReadDamage::Item& item : damage.items()) {
        if (item.report.damaged)
            fail(QStringLiteral("damaged diagram in %1 (%2): read as far as it goes.")
                     .arg(item.id, escapedForTerminal(item.name)));
        // Left-out values are reported but do not count as damage, so such a project still goes on
        // to the later steps.
        if (!item.report.refusedTypes.isEmpty())
            fail(QStringLiteral("%1 (%2): values of type %3 left out.")
                     .arg(item.id, escapedForTerminal(item.name), item.report.refusedTypes.join(QStringLiteral(", "))));
    }
    return !damage.damagedIds().isEmpty();
}

} // namespace

// The order is fixed by what each step needs: application object, parsing, checks of option
// combinations, reading the project, then one mode. Combinations are refused before the project is
// read, so a usage error costs no file access. Check, build, run and render return from their own
// branches; the listing and the generated code share the output step at the end.
int main(int argc, char* argv[])
{
    // Installed before the application object exists, so messages from its construction are
    // filtered too.
    qInstallMessageHandler(quietMessages);
    // Documents and the generator need no display and no widgets; only a picture is drawn by the
    // diagram view, offscreen.
    bool render = false;
    // The kind of application must be known before the parser can run, so the raw arguments are
    // searched. Both "--render ID" and "--render=ID" count; comparing 9 characters includes the
    // "=", so a longer word such as "--renders" does not match.
    for (int i = 1; i < argc; ++i)
        render = render || !std::strcmp(argv[i], "--render") || !std::strncmp(argv[i], "--render=", 9);
    std::unique_ptr<QCoreApplication> app;
    if (render) {
        // Set before QApplication reads it, and it replaces a platform given in the environment.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
                                          QStringLiteral("Write to this file (a regular file is replaced atomically, "
                                                         "a device or pipe written directly)."),
                                          QStringLiteral("file"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Also print the log lines of the reader and of Qt."));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Check every device (or the one of --device) with its compiler: one "
                                                        "line per problem; exit 1 on errors, 3 without a needed compiler."));
    const QCommandLineOption buildOption(QStringLiteral("build"),
                                         QStringLiteral("Build each device's firmware (or the one of --device) into "
                                                        "\"<project file>.build/<device>/\" (or -o FOLDER); exit codes as "
                                                        "for --check."));
    const QCommandLineOption renderOption(QStringLiteral("render"),
                                          QStringLiteral("Write the picture of this item's diagram to the file of -o "
                                                         "(.png at twice the size on screen, .svg or .pdf)."),
                                          QStringLiteral("id"));
    const QCommandLineOption runOption(QStringLiteral("run"),
                                       QStringLiteral("Build the item of --item for this computer and run it: its output on "
                                                      "standard output, then \"NAME = VALUE\" per output parameter; exit 1 on "
                                                      "build errors, 2 on a wrong argument, 4 at the time limit or a crash."));
    const QCommandLineOption argOption(QStringLiteral("arg"),
                                       QStringLiteral("With --run: the value of an input parameter (shown name)."),
                                       QStringLiteral("name=value"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("With --run: a line \"ID N \"text\"\" before each element runs."));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("With --run: the time limit (default 10)."),
                                           QStringLiteral("seconds"));
    parser.addOptions({deviceOption, itemOption, listOption, outputOption, verboseOption, checkOption, buildOption,
                       renderOption, runOption, argOption, traceOption, timeoutOption});

    // parse() only reports an error, while process() would end the program with its own code. That
    // is why usage errors can return 2, and why help and version are handled by hand below.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral("\nTry 'tarvik_gen --help'."), UsageError);
    // showHelp and showVersion end the process, so neither needs a project file; that is also why
    // they stand before the count of positional arguments.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Success);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // From here on the message handler lets log lines through, in time for the reading of the
    // project.
    verbose = parser.isSet(verboseOption);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("expected exactly one project file.\nTry 'tarvik_gen --help'."), UsageError);
    // --run is tested first because it needs --item, which is a mode of its own in the count
    // further down. The three options that only serve a run are refused without it.
    if (parser.isSet(runOption)) {
        if (!parser.isSet(itemOption))
            return fail(QStringLiteral("--run needs --item ID.\nTry 'tarvik_gen --help'."), UsageError);
        if (parser.isSet(deviceOption) || parser.isSet(listOption) || parser.isSet(outputOption) || parser.isSet(checkOption)
            || parser.isSet(buildOption) || parser.isSet(renderOption))
            return fail(QStringLiteral("--run goes with --item, --arg, --trace, --timeout and --verbose only."), UsageError);
    } else if (parser.isSet(argOption) || parser.isSet(traceOption) || parser.isSet(timeoutOption)) {
        return fail(QStringLiteral("--arg, --trace and --timeout go with --run only."), UsageError);
    }
    // Filled even without --run, but then it stays empty, since --arg alone was refused above.
    QHash<QString, QString> runArguments;
    for (const QString& argument : parser.values(argOption)) {
        // The first "=" divides, so a value may contain more of them: "text=a=b" gives the name
        // text and the value a=b.
        const int equals = argument.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty name (0). An empty value as in "x=" is
        // accepted.
        if (equals <= 0)
            return fail(QStringLiteral("--arg \"%1\": expected NAME=VALUE.").arg(escapedForTerminal(argument)), UsageError);
        const QString name = argument.left(equals);
        // A hash would silently keep the last of two values, so a repeated name is an error.
        if (runArguments.contains(name))
            return fail(QStringLiteral("--arg \"%1\" given twice.").arg(escapedForTerminal(name)), UsageError);
        runArguments.insert(name, argument.mid(equals + 1));
    }
    int timeLimitMs = 10000;
    if (parser.isSet(timeoutOption)) {
        bool ok = false;
        const double seconds = parser.value(timeoutOption).toDouble(&ok);
        // The upper limit is one day, 86400 seconds. As 86400000 milliseconds it still fits an
        // int, so the conversion below does not overflow.
        if (!ok || seconds <= 0 || seconds > 24 * 3600)
            return fail(QStringLiteral("--timeout: expected a number of seconds above 0."), UsageError);
        // Fractions are allowed: 2.5 gives 2500. A value under a millisecond, such as 0.0004,
        // would be cut to 0 and is raised to 1.
        timeLimitMs = qMax(1, int(seconds * 1000));
    }

    // Counts the options that choose what is put out; each adds 0 or 1. --check and --build are
    // not counted because they may be combined with --device.
    const int modes = int(parser.isSet(deviceOption)) + int(parser.isSet(itemOption)) + int(parser.isSet(listOption))
                      + int(parser.isSet(renderOption));
    if (modes > 1)
        return fail(QStringLiteral("--device, --item, --list and --render exclude each other."), UsageError);
    // A picture has no default place: unlike generated code, it is not written to standard output.
    if (parser.isSet(renderOption) && !parser.isSet(outputOption))
        return fail(QStringLiteral("--render needs -o FILE.png, FILE.svg or FILE.pdf."), UsageError);

    // --run needs no mention here, as its own test above already refused --check. The same holds
    // for --build.
    if (parser.isSet(checkOption) && (parser.isSet(itemOption) || parser.isSet(listOption) || parser.isSet(outputOption)
                                      || parser.isSet(buildOption) || parser.isSet(renderOption)))
        return fail(QStringLiteral("--check goes with --device and --verbose only."), UsageError);
    // Unlike --check, -o is allowed: for a build it names a folder and not a file.
    if (parser.isSet(buildOption) && (parser.isSet(itemOption) || parser.isSet(listOption) || parser.isSet(renderOption)))
        return fail(QStringLiteral("--build goes with --device, -o and --verbose only."), UsageError);

    const QString projectFile = positional.first();
    // Declared before the reader that works on it, so the project outlives the reader.
    cProject project;
    ProjectFileReader reader(project);
    if (!reader.read(projectFile))
        return fail(QStringLiteral("cannot read project \"%1\": %2")
                        .arg(QDir::toNativeSeparators(projectFile), reader.errorString()));
    const cProjectModel& model = *project.model();
    // Called once for every mode, so the damaged items are named on standard error whichever mode
    // follows. Each mode then decides for itself what damage means.
    const bool damaged = reportDamage(reader.damage());

    // --check and --build share one path; the build differs only in the folder passed to runCheck.
    if (parser.isSet(checkOption) || parser.isSet(buildOption)) {
        if (damaged)
            return fail(QStringLiteral("nothing checked: %1 damaged.").arg(reader.damage().damagedIds().join(QStringLiteral(", "))));
        // Tested here so that a mistyped name gives a clear error before any check starts.
        if (parser.isSet(deviceOption) && !model.deviceItem(parser.value(deviceOption)))
            return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(parser.value(deviceOption)));
        if (!parser.isSet(buildOption))
            return runCheck(project, parser.value(deviceOption), verbose);
        // The suffix is added to the full file name: plant.xml builds into plant.xml.build beside
        // it.
        const QString folder = parser.isSet(outputOption) ? parser.value(outputOption)
                                                          : projectFile + QStringLiteral(".build");
        return runCheck(project, parser.value(deviceOption), verbose, folder);
    }
    // The item's existence and kind are not tested here, because runItem does so and has its own
    // exit codes.
    if (parser.isSet(runOption)) {
        if (damaged)
            return fail(QStringLiteral("nothing run: %1 damaged.").arg(reader.damage().damagedIds().join(QStringLiteral(", "))));
        return runItem(project, parser.value(itemOption), runArguments, parser.isSet(traceOption), timeLimitMs);
    }
    if (parser.isSet(renderOption)) {
        if (damaged)
            return fail(QStringLiteral("nothing drawn: %1 damaged.").arg(reader.damage().damagedIds().join(QStringLiteral(", "))));
        // Set by renderItemDiagram when it returns false, and read only then.
        QString reason;
        if (!renderItemDiagram(project, parser.value(renderOption), parser.value(outputOption), &reason))
            return fail(reason);
        return Success;
    }

    QString text;
    // The listing is tested before the damage, so a damaged project can still be listed and its
    // IDs looked up. It then ends with exit code 1 at the bottom.
    if (parser.isSet(listOption)) {
        text = projectListing(model);
    } else if (damaged) {
        return fail(QStringLiteral("nothing generated: %1 damaged.").arg(reader.damage().damagedIds().join(QStringLiteral(", "))));
    } else if (parser.isSet(itemOption)) {
        const QString id = parser.value(itemOption);
        // An unknown ID comes out as a null item, which must be caught before it is passed on.
        const QStandardItem* item = model.itemFromIndex(model.indexById(id));
        if (!item)
            return fail(QStringLiteral("no item with the ID \"%1\" (see --list).").arg(id));
        // False means that the item exists but is of a kind without code of its own, hence a
        // different message.
        if (!itemCodeText(project, item, &text))
            return fail(QStringLiteral("\"%1\" is not a function, program or class.").arg(id));
    } else {
        const QList<QStandardItem*> all = deviceItems(&model);
        if (parser.isSet(deviceOption)) {
            const QString name = parser.value(deviceOption);
            if (!model.deviceItem(name))
                return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(name));
            text = deviceCodeText(project, name);
        } else {
            // A project without devices would otherwise give empty output and success, which a
            // build step could take for a good result.
            if (all.isEmpty())
                return fail(QStringLiteral("the project has no devices; use --item for a library's functions."));
            QStringList texts;
            // Goes by item and not by name, so two devices of one name would each be asked for
            // their own code.
            for (QStandardItem* device : all)
                texts.append(deviceCodeText(project, device));
            text = texts.join(QLatin1Char('\n'));
        }
    }

    // The output is UTF-8 whatever the locale, in a file as on standard output.
    const QByteArray bytes = text.toUtf8();
    if (parser.isSet(outputOption)) {
        const QString outputFile = parser.value(outputOption);
        QString reason;
        if (!writeFileAtomically(outputFile, bytes, &reason, SpecialTarget::WriteDirectly))
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(outputFile), reason));
        // Damage gets this far only with --list: the text is written in full, but the exit code
        // still tells a script that something is wrong.
        return damaged ? Failure : Success;
    }
    // Both calls are tested because fwrite may only fill the buffer; an error such as a full disk
    // can then show up first at the flush.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write to standard output."));
    return damaged ? Failure : Success;
}
