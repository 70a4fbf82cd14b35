// tarvik_gen: prints the C code of a project's devices, functions and programs without a window.
#include "diagramRender.h"
#include "diffCommand.h"
#include "mergeCommand.h"
#include "projectListing.h"

#include "projectfile/atomicFile.h"
#include "checkCommand.h"
#include "flashCommand.h"
#include "runCommand.h"
#include "simulateCommand.h"
#include "textCommand.h"
#include "testCommand.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "documents/deviceCode.h"
#include "projectfile/projectFileReader.h"
#include "project/projectTree.h"
#include "documents/cProject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <memory>

namespace {

// The codes used by the functions here. The commands in other files also return 3 and 4, which
// main passes on unchanged.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// Shared by the message handler and the modes. It is false until main has parsed the command line,
// so log lines from before that are dropped even with --verbose.
bool verbose = false;

// The engine's and Qt's own log lines would drown the output of a build step; the tool
// reports what matters itself.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A fatal message is let through in any case: Qt aborts the program after it, and without the
    // text there would be no word of why.
    if (!verbose && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Prints one report and returns the code for the caller to return in turn. Callers that only warn
// ignore the result and go on.
int fail(const QString& message, int code = Failure)
{
    std::fprintf(stderr, "tarvik_gen: %s\n", message.toLocal8Bit().constData());
    return code;
}

// Says which items were not read whole. True when a diagram is damaged: code generated from what
// could be read would look whole and be wrong, so none is written.
bool reportDamage(const ReadDamage& damage)
{
    // One item can give up to three reports, as the conditions are tested independently of one
    // another.
    for (const ReadDamage::Item& item : damage.items()) {
        if (item.report.damaged)
            fail(QStringLiteral("damaged diagram in %1 (%2): read as far as it goes.")
                     .arg(item.id, escapedForTerminal(item.name)));
        if (!item.report.refusedTypes.isEmpty())
            fail(QStringLiteral("%1 (%2): values of type %3 left out.")
                     .arg(item.id, escapedForTerminal(item.name), item.report.refusedTypes.join(QStringLiteral(", "))));
        // Unknown elements and refused types are reported but do not count as damage, so the mode
        // asked for still runs.
        if (item.report.unknownElements > 0)
            fail(QStringLiteral("%1 (%2): %3 element(s) of kinds this version does not know: kept, left out of the code.")
                     .arg(item.id, escapedForTerminal(item.name))
                     .arg(item.report.unknownElements));
    }
    // Only damaged diagrams decide the result, not the number of lines printed above.
    return !damage.damagedIds().isEmpty();
}

// The command line's options, added to the parser in the order --help lists them.
struct Options
{
    QCommandLineOption device{QStringLiteral("device"), QStringLiteral("Only the device of this platform name."),
                              QStringLiteral("name")};
    QCommandLineOption item{QStringLiteral("item"), QStringLiteral("Only this function or program (an ID from --list)."),
                            QStringLiteral("id")};
    QCommandLineOption list{QStringLiteral("list"), QStringLiteral("List devices and items with their IDs instead.")};
    QCommandLineOption output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Write to this file (a regular file is replaced atomically, "
                                             "a device or pipe written directly)."),
                              QStringLiteral("file")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("Also print the log lines of the reader and of Qt.")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check every device (or the one of --device) with its compiler: one "
                                            "line per problem; exit 1 on errors, 3 without a needed compiler.")};
    QCommandLineOption build{QStringLiteral("build"),
                             QStringLiteral("Build each device's firmware (or the one of --device) into "
                                            "\"<project file>.build/<device>/\" (or -o FOLDER); exit codes as "
                                            "for --check.")};
    QCommandLineOption render{QStringLiteral("render"),
                              QStringLiteral("Write the picture of this item's diagram to the file of -o "
                                             "(.png at twice the size on screen, .svg or .pdf)."),
                              QStringLiteral("id")};
    QCommandLineOption run{QStringLiteral("run"),
                           QStringLiteral("Build the item of --item for this computer and run it: its output on "
                                          "standard output, then \"NAME = VALUE\" per output parameter; exit 1 on "
                                          "build errors, 2 on a wrong argument, 4 at the time limit or a crash.")};
    // May be given several times; runSettings reads the values as a list and refuses a name that
    // comes twice.
    QCommandLineOption arg{QStringLiteral("arg"), QStringLiteral("With --run: the value of an input parameter (shown name)."),
                           QStringLiteral("name=value")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("With --run: a line \"ID N \"text\"\" before each element runs; with "
                                            "--simulate: the same for each element the simulated chip comes to.")};
    // No default is set on the option itself, because it depends on the mode: runSettings and main
    // fill it in and need to see whether the user gave one.
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("With --run: the time limit (default 10); with --test: each case's "
                                              "(default 5, and 60 for a program's case on the simulated chip)."),
                               QStringLiteral("seconds")};
    QCommandLineOption flash{QStringLiteral("flash"),
                             QStringLiteral("Build the device (the only one, or the one of --device) and write its "
                                            "image to the board; exit 1 on errors, 3 without a needed program.")};
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("With --flash: the board's serial port."),
                            QStringLiteral("port")};
    QCommandLineOption platforms{QStringLiteral("platforms"),
                                 QStringLiteral("Read the platform catalogue from this file (instead of the one beside "
                                                "the program or installed; the current folder's is never read)."),
                                 QStringLiteral("file")};
    QCommandLineOption text{QStringLiteral("text"),
                            QStringLiteral("Print the project as lines of text: the tree, then each diagram one "
                                           "element a line (for git's textconv).")};
    QCommandLineOption diff{QStringLiteral("diff"),
                            QStringLiteral("With two files OLD NEW: the items and elements added, removed, moved "
                                           "and changed; exit 0 same, 1 different, 2 trouble.")};
    QCommandLineOption merge{QStringLiteral("merge"),
                             QStringLiteral("With three files BASE OURS THEIRS and -o OUT: merge item by item (a git "
                                            "merge driver); exit 1 on conflicts, which keep ours.")};
    QCommandLineOption simulate{QStringLiteral("simulate"),
                                QStringLiteral("Build the device (the only one, or the one of --device) and run it on "
                                               "its simulated chip: its UART output on standard output; exit 1 on build "
                                               "errors, 3 without a simulator or compiler, 4 when the chip crashed or "
                                               "stopped before the time.")};
    QCommandLineOption time{QStringLiteral("time"), QStringLiteral("With --simulate: simulated seconds (default 10)."),
                            QStringLiteral("seconds")};
    QCommandLineOption vcd{QStringLiteral("vcd"), QStringLiteral("With --simulate: write the pins' changes to this VCD file."),
                           QStringLiteral("file")};
    QCommandLineOption uartIn{QStringLiteral("uart-in"), QStringLiteral("With --simulate: text sent to the UART."),
                              QStringLiteral("text")};
    // May be repeated, one level change each; all values go into the request's pins and are
    // checked there against the chip.
    QCommandLineOption pin{QStringLiteral("pin"),
                           QStringLiteral("With --simulate: an input level at a simulated time, e.g. B0=1@0.5."),
                           QStringLiteral("name=level@seconds")};

    QCommandLineOption test{QStringLiteral("test"),
                            QStringLiteral("Run the test cases of every function and method (or of --item) on this "
                                           "computer, and those of programs on their device's simulated chip, one "
                                           "line per case; exit 1 when one fails or an item does not build, 3 "
                                           "without a C compiler or a simulator, 4 when one crashes or runs out of "
                                           "time.")};
    QCommandLineOption junit{QStringLiteral("junit"), QStringLiteral("With --test: also write a JUnit XML report."),
                             QStringLiteral("file")};
    QCommandLineOption coverage{QStringLiteral("coverage"),
                                QStringLiteral("With --test: count what the cases reach and write it as Cobertura "
                                               "XML (an item is a file, an element a line)."),
                                QStringLiteral("file")};

    void addTo(QCommandLineParser& parser) const
    {
        // A new option needs an entry here as well as a member above; without it the parser
        // refuses the option on the command line as unknown.
        parser.addOptions({device, item, list, output, verbose, check, build, render, run, arg, trace, timeout, flash,
                           port, platforms, text, diff, merge, test, junit, coverage, simulate, time, vcd, uartIn, pin});
    }
};

// Declared ahead because compareMode writes its text through it.
int writeText(const QString& text, const QCommandLineParser& parser, const Options& o, bool damaged);

// --text, --diff and --merge: the comparing modes, each with its own count of files.
int compareMode(const QCommandLineParser& parser, const Options& o)
{
    const QStringList files = parser.positionalArguments();
    // Counts how many of the three modes were asked for. The loop below refuses more than one,
    // already on its first pass.
    const int modes = int(parser.isSet(o.text)) + int(parser.isSet(o.diff)) + int(parser.isSet(o.merge));
    for (const QCommandLineOption* other : {&o.device, &o.item, &o.list, &o.check, &o.build, &o.render, &o.run,
                                            &o.arg, &o.trace, &o.timeout})
        if (parser.isSet(*other) || modes > 1)
            return fail(QStringLiteral("--text, --diff and --merge go with -o and --verbose only, one at a time."),
                        UsageError);
    // Merging is handled on its own because the project writer produces OUT; writeText and its
    // standard output have no part in it.
    if (parser.isSet(o.merge)) {
        if (files.size() != 3 || !parser.isSet(o.output))
            return fail(QStringLiteral("--merge needs BASE OURS THEIRS and -o OUT.\nTry 'tarvik_gen --help'."), UsageError);
        QStringList messages;
        const int code = projectMergeCommand(files.at(0), files.at(1), files.at(2), parser.value(o.output), &messages);
        // Printed whatever the code is: a merge without conflicts can still have notes about
        // renumbered items. They are escaped because they carry text from the project files.
        for (const QString& message : qAsConst(messages))
            fail(escapedForTerminal(message));
        return code;
    }
    QString text;
    QString reason;
    // Replaced by the command's own code below. For --diff a 1 means that the projects differ, and
    // the text is still written.
    int code = Success;
    if (parser.isSet(o.diff)) {
        if (files.size() != 2)
            return fail(QStringLiteral("--diff needs two project files, OLD and NEW.\nTry 'tarvik_gen --help'."), UsageError);
        code = projectDiffCommand(files.at(0), files.at(1), &text, &reason);
    } else {
        if (files.size() != 1)
            return fail(QStringLiteral("expected exactly one project file.\nTry 'tarvik_gen --help'."), UsageError);
        code = projectTextCommand(files.at(0), &text, &reason);
    }
    if (!reason.isEmpty())
        fail(reason);
    // A failed write is turned into 2, because 1 would read as "different" after --diff. An empty
    // text, as from two equal projects, writes nothing and leaves the file of -o untouched.
    if (!text.isEmpty() && writeText(text, parser, o, false) != Success)
        return UsageError;
    return code;
}

// Declared ahead because usageProblem ends by calling it.
int simulateUsageProblem(const QCommandLineParser& parser, const Options& o);

// Options that cannot go together; Success when the combination is fine.
int usageProblem(const QCommandLineParser& parser, const Options& o)
{
    // Checked first, since main later takes the first positional argument without looking whether
    // there is one.
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("expected exactly one project file.\nTry 'tarvik_gen --help'."), UsageError);
    // A test run is settled in this block and returns, so the rules further down apply only
    // without --test.
    if (parser.isSet(o.test)) {
        if (parser.isSet(o.run) || parser.isSet(o.device) || parser.isSet(o.list) || parser.isSet(o.output)
            || parser.isSet(o.check) || parser.isSet(o.build) || parser.isSet(o.render) || parser.isSet(o.arg)
            || parser.isSet(o.trace))
            return fail(QStringLiteral("--test goes with --item, --junit, --coverage, --timeout and --verbose only."),
                        UsageError);
        return Success;
    }
    // Reached only without --test, so either option here has nothing to report on.
    if (parser.isSet(o.junit) || parser.isSet(o.coverage))
        return fail(QStringLiteral("--junit and --coverage go with --test only."), UsageError);
    if (parser.isSet(o.run)) {
        // The item is what --run runs. Everything that would choose another output is refused
        // next, which leaves --item as the single choice counted below.
        if (!parser.isSet(o.item))
            return fail(QStringLiteral("--run needs --item ID.\nTry 'tarvik_gen --help'."), UsageError);
        if (parser.isSet(o.device) || parser.isSet(o.list) || parser.isSet(o.output) || parser.isSet(o.check)
            || parser.isSet(o.build) || parser.isSet(o.render))
            return fail(QStringLiteral("--run goes with --item, --arg, --trace, --timeout and --verbose only."), UsageError);
    } else if (parser.isSet(o.arg) || parser.isSet(o.timeout) || (parser.isSet(o.trace) && !parser.isSet(o.simulate))) {
        // These options are refused rather than ignored, so a forgotten --run is noticed. --trace
        // is let through with --simulate, which has its own use for it.
        return fail(QStringLiteral("--arg, --trace and --timeout go with --run only."), UsageError);
    }
    // Each of these four says what to put out, so at most one may be set; with none, generatedText
    // writes the code of every device.
    const int modes = int(parser.isSet(o.device)) + int(parser.isSet(o.item)) + int(parser.isSet(o.list))
                      + int(parser.isSet(o.render));
    if (modes > 1)
        return fail(QStringLiteral("--device, --item, --list and --render exclude each other."), UsageError);
    // A picture has no standard output form here, and the file's ending tells which format is
    // wanted.
    if (parser.isSet(o.render) && !parser.isSet(o.output))
        return fail(QStringLiteral("--render needs -o FILE.png, FILE.svg or FILE.pdf."), UsageError);

    // --device is left out of this list because it narrows the check to one device.
    if (parser.isSet(o.check) && (parser.isSet(o.item) || parser.isSet(o.list) || parser.isSet(o.output)
                                  || parser.isSet(o.build) || parser.isSet(o.render)))
        return fail(QStringLiteral("--check goes with --device and --verbose only."), UsageError);
    if (parser.isSet(o.build) && (parser.isSet(o.item) || parser.isSet(o.list) || parser.isSet(o.render)))
        return fail(QStringLiteral("--build goes with --device, -o and --verbose only."), UsageError);
    // -o is allowed here, where it names the build folder and not a file of text.
    if (parser.isSet(o.flash) && (parser.isSet(o.item) || parser.isSet(o.list) || parser.isSet(o.render)
                                  || parser.isSet(o.build) || parser.isSet(o.check)))
        return fail(QStringLiteral("--flash goes with --device, --port, -o and --verbose only."), UsageError);
    if (parser.isSet(o.port) && !parser.isSet(o.flash))
        return fail(QStringLiteral("--port goes with --flash only."), UsageError);
    // The simulation's rules come last and give the final answer for every combination that passed
    // the ones above.
    return simulateUsageProblem(parser, o);
}

int simulateUsageProblem(const QCommandLineParser& parser, const Options& o)
{
    if (parser.isSet(o.simulate)) {
        // Pointers are used so that the options are not copied into the list. --device is missing
        // from it on purpose of use: it chooses the device to simulate.
        for (const QCommandLineOption* other : {&o.item, &o.list, &o.output, &o.check, &o.build, &o.render, &o.run, &o.flash})
            if (parser.isSet(*other))
                return fail(QStringLiteral("--simulate goes with --device, --time, --vcd, --uart-in, --pin, --trace "
                                           "and --verbose only."),
                            UsageError);
    } else if (parser.isSet(o.time) || parser.isSet(o.vcd) || parser.isSet(o.uartIn) || parser.isSet(o.pin)) {
        // Without --simulate these would have no effect, so they are refused instead of being
        // dropped silently.
        return fail(QStringLiteral("--time, --vcd, --uart-in and --pin go with --simulate only."), UsageError);
    }
    return Success;
}

// --arg NAME=VALUE by name and --timeout in milliseconds; Success or the failure reported.
int runSettings(const QCommandLineParser& parser, const Options& o, QHash<QString, QString>* arguments, int* timeLimitMs)
{
    for (const QString& argument : parser.values(o.arg)) {
        // The first equals sign splits the argument, so a value may contain more of them: a=b=c
        // gives the name a and the value b=c.
        const int equals = argument.indexOf(QLatin1Char('='));
        // Covers both a missing sign (-1) and an empty name (0). An empty value is accepted: x=
        // gives x an empty string.
        if (equals <= 0)
            return fail(QStringLiteral("--arg \"%1\": expected NAME=VALUE.").arg(escapedForTerminal(argument)), UsageError);
        const QString name = argument.left(equals);
        // Tested before the insert, because QHash would replace the earlier value without a word.
        if (arguments->contains(name))
            return fail(QStringLiteral("--arg \"%1\" given twice.").arg(escapedForTerminal(name)), UsageError);
        arguments->insert(name, argument.mid(equals + 1));
    }
    *timeLimitMs = parser.isSet(o.test) ? 5000 : 10000;
    if (parser.isSet(o.timeout)) {
        bool ok = false;
        const double seconds = parser.value(o.timeout).toDouble(&ok);
        // The upper limit of one day is 86400000 ms, which fits in an int.
        if (!ok || seconds <= 0 || seconds > 24 * 3600)
            return fail(QStringLiteral("--timeout: expected a number of seconds above 0."), UsageError);
        *timeLimitMs = qMax(1, int(seconds * 1000));
    }
    return Success;
}

// One file under two names: the same path, a symbolic link or a hard link to it.
bool sameFile(const QString& one, const QString& other)
{
    struct stat a;
    struct stat b;
    // stat follows symbolic links, and device plus inode identify the file behind a name. When
    // either path does not exist the answer is false, so an -o file still to be created passes.
    return ::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0
           && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString damagedIds(const ProjectFileReader& reader)
{
    // The joined IDs for the "nothing ..." messages of the modes that refuse a damaged project.
    return reader.damage().damagedIds().join(QStringLiteral(", "));
}

int checkOrBuild(cProject& project, const ProjectFileReader& reader, bool damaged, const QCommandLineParser& parser,
                 const Options& o, const QString& projectFile)
{
    // Refused before any compiler runs: an incomplete diagram could pass the check and give
    // firmware that lacks part of the program.
    if (damaged)
        return fail(QStringLiteral("nothing checked: %1 damaged.").arg(damagedIds(reader)));
    // An unknown name is caught here, where the message can point to --list. Without --device the
    // name stays empty, which stands for all devices.
    if (parser.isSet(o.device) && !project.model()->deviceItem(parser.value(o.device)))
        return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(parser.value(o.device)));
    // Without a folder argument runCheck only checks; the call below passes one and so builds.
    if (!parser.isSet(o.build))
        return runCheck(project, parser.value(o.device), verbose);
    // Without -o the folder stands beside the project: p.xml is built into p.xml.build.
    const QString folder = parser.isSet(o.output) ? parser.value(o.output) : projectFile + QStringLiteral(".build");
    return runCheck(project, parser.value(o.device), verbose, folder);
}

// The C text asked for (or the listing); Success, or the failure already reported.
int generatedText(const cProject& project, const QCommandLineParser& parser, const Options& o, QString* text)
{
    const cProjectModel& model = *project.model();
    // --item and --device cannot both be set here, as usageProblem has refused that, so the order
    // of the two blocks does not matter.
    if (parser.isSet(o.item)) {
        const QString id = parser.value(o.item);
        const QStandardItem* item = model.itemFromIndex(model.indexById(id));
        if (!item)
            return fail(QStringLiteral("no item with the ID \"%1\" (see --list).").arg(id));
        // An ID can exist and still belong to something without code of its own, such as a device;
        // that gets a message different from the one for an unknown ID.
        if (!itemCodeText(project, item, text))
            return fail(QStringLiteral("\"%1\" is not a function, program or class.").arg(id));
        return Success;
    }
    if (parser.isSet(o.device)) {
        const QString name = parser.value(o.device);
        // Looked up first so that a misspelt name ends in an error instead of going to the
        // generator.
        if (!model.deviceItem(name))
            return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(name));
        *text = deviceCodeText(project, name);
        return Success;
    }
    const QList<QStandardItem*> all = deviceItems(&model);
    // A library has functions but no devices, so the default mode has nothing to write and names
    // the option that does.
    if (all.isEmpty())
        return fail(QStringLiteral("the project has no devices; use --item for a library's functions."));
    QStringList texts;
    // Passes the tree item and not its name, so two devices with the same name each give their own
    // code. The texts are joined with a line break between them.
    for (QStandardItem* device : all)
        texts.append(deviceCodeText(project, device));
    *text = texts.join(QLatin1Char('\n'));
    return Success;
}

int writeText(const QString& text, const QCommandLineParser& parser, const Options& o, bool damaged)
{
    // The output is UTF-8 whatever the locale, in a file and on standard output alike.
    const QByteArray bytes = text.toUtf8();
    if (parser.isSet(o.output)) {
        const QString outputFile = parser.value(o.output);
        QString reason;
        // A regular file is replaced as a whole, so a failed write does not leave half a text in
        // it. WriteDirectly is for targets such as a pipe or a device, which must be written to
        // and not replaced.
        if (!writeFileAtomically(outputFile, bytes, &reason, SpecialTarget::WriteDirectly))
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(outputFile), reason));
        // The text has been written, yet damage still gives 1, so a script notices that it came
        // from an incomplete project. Only --list gets here with damaged set.
        return damaged ? Failure : Success;
    }
    // The flush is checked too: output is buffered, so a full disk or a closed pipe may show only
    // then.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write to standard output."));
    return damaged ? Failure : Success;
}

} // namespace

int main(int argc, char* argv[])
{
    // Installed before the application object is created, so that messages from Qt's own start are
    // filtered as well.
    qInstallMessageHandler(quietMessages);
    // Documents and the generator need no display and no widgets; only a picture is drawn by the
    // diagram view, offscreen.
    bool render = false;
    // The arguments are searched by hand because the parser needs the application object, and its
    // class depends on the answer. Both "--render ID" and "--render=ID" are found; 9 is the length
    // of "--render=".
    for (int i = 1; i < argc; ++i)
        render = render || !std::strcmp(argv[i], "--render") || !std::strncmp(argv[i], "--render=", 9);
    std::unique_ptr<QCoreApplication> app;
    if (render) {
        // Has to be set before QApplication is constructed, which is when Qt loads its platform
        // plugin. Without it a machine with no display could not draw the picture.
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
    // The same objects are used to define the options and later to ask for them, so this lives as
    // long as the parser is in use.
    const Options options;
    options.addTo(parser);

    // parse() returns on an error where process() would exit by itself; this way a wrong option
    // ends with 2, like the other usage errors.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral("\nTry 'tarvik_gen --help'."), UsageError);
    // showHelp ends the program and does not return. It stands before the usage checks so that
    // --help works without a project file.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Success);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // From here on the message handler lets log lines through when asked to.
    verbose = parser.isSet(options.verbose);
    // These modes leave before usageProblem, which insists on exactly one file, while --diff takes
    // two and --merge three. They also run without the platform catalogue being loaded here.
    if (parser.isSet(options.text) || parser.isSet(options.diff) || parser.isSet(options.merge))
        return compareMode(parser, options);
    if (const int problem = usageProblem(parser, options))
        return problem;
    QHash<QString, QString> runArguments;
    int timeLimitMs = 0;
    // Done before any file is read, so a wrong --arg or --timeout is reported at once.
    if (const int problem = runSettings(parser, options, &runArguments, &timeLimitMs))
        return problem;

    // Set before the catalogue is loaded, as the variable tells the loader which file to take.
    // encodeName gives the path in the file system's own encoding.
    if (parser.isSet(options.platforms))
        qputenv("TARVIK_PLATFORMS", QFile::encodeName(parser.value(options.platforms)));
    // Without a catalogue a device's platform variables and compiler are unknown: said in every mode.
    QString catalogueError;
    // Only a warning: the program goes on, because listing or drawing a project does not need a
    // compiler.
    if (!loadPlatformCatalogue(&catalogueError))
        fail(QStringLiteral("предупреждение: %1; переменные платформ и компиляторы устройств неизвестны, "
                            "прошивки не собираются.")
                 .arg(escapedForTerminal(catalogueError.isEmpty() ? QStringLiteral("каталог платформ не прочитан")
                                                                  : catalogueError)));

    // usageProblem has made sure that there is exactly one positional argument.
    const QString projectFile = parser.positionalArguments().first();
    // Output never replaces input (a build's -o is a folder, and only its files are written).
    if (parser.isSet(options.output) && !parser.isSet(options.build) && sameFile(parser.value(options.output), projectFile))
        return fail(QStringLiteral("-o \"%1\" is the project file itself: nothing written.")
                        .arg(QDir::toNativeSeparators(parser.value(options.output))),
                    UsageError);
    // Declared before the reader, which fills it and is asked about damage further down, so both
    // stay until the end of main.
    cProject project;
    ProjectFileReader reader(project);
    if (!reader.read(projectFile))
        // The reason is the reader's Russian text: the whole line is in Russian.
        return fail(QStringLiteral("не удаётся прочитать проект \"%1\": %2")
                        .arg(QDir::toNativeSeparators(projectFile), reader.errorString()));
    // The reports are printed once here; the result is then used by each mode. Those that would
    // build, run, draw or generate refuse, and only --list goes on.
    const bool damaged = reportDamage(reader.damage());

    if (parser.isSet(options.check) || parser.isSet(options.build))
        return checkOrBuild(project, reader, damaged, parser, options, projectFile);
    if (parser.isSet(options.flash)) {
        if (damaged)
            return fail(QStringLiteral("nothing built: %1 damaged.").arg(damagedIds(reader)));
        // Checked here because flashDevice takes a given name as it is. With no --device it looks
        // for the project's single device itself.
        if (parser.isSet(options.device) && !project.model()->deviceItem(parser.value(options.device)))
            return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(parser.value(options.device)));
        // The same default folder as --build uses, so both work in one place when -o is not given.
        return flashDevice(project, parser.value(options.device), parser.value(options.port),
                           parser.isSet(options.output) ? parser.value(options.output) : projectFile + QStringLiteral(".build"),
                           verbose);
    }
    if (parser.isSet(options.simulate)) {
        // Stopped before the build, since the chip would otherwise run a program with parts
        // missing.
        if (damaged)
            return fail(QStringLiteral("nothing built: %1 damaged.").arg(damagedIds(reader)));
        if (parser.isSet(options.device) && !project.model()->deviceItem(parser.value(options.device)))
            return fail(QStringLiteral("no device \"%1\" in the project (see --list).").arg(parser.value(options.device)));
        // The values follow the order of the fields in SimulateRequest. The first four are all
        // strings, so a change in their order there would still compile and mix up the options
        // here.
        return simulateDevice(project, SimulateRequest{parser.value(options.device), parser.value(options.time),
                                                       parser.value(options.vcd), parser.value(options.uartIn),
                                                       parser.values(options.pin), parser.isSet(options.trace)},
                              verbose);
    }
    if (parser.isSet(options.run)) {
        if (damaged)
            return fail(QStringLiteral("nothing run: %1 damaged.").arg(damagedIds(reader)));
        // usageProblem has ensured that --item is set, so the ID is the one the user gave; runItem
        // reports one that does not exist.
        return runItem(project, parser.value(options.item), runArguments, parser.isSet(options.trace), timeLimitMs);
    }
    if (parser.isSet(options.test)) {
        if (damaged)
            return fail(QStringLiteral("nothing tested: %1 damaged.").arg(damagedIds(reader)));
        TestOptions test;
        test.itemId = parser.value(options.item);
        test.junitFile = parser.value(options.junit);
        test.coverageFile = parser.value(options.coverage);
        test.projectFile = projectFile;
        test.timeLimitMs = timeLimitMs;
        // A given --timeout holds for both kinds of case: --timeout 2 makes both limits 2000 ms.
        // Without it they are 5000 ms on this computer and 60000 ms on a simulated chip.
        test.deviceTimeLimitMs = parser.isSet(options.timeout) ? timeLimitMs : 60000;
        return runTests(project, test);
    }
    if (parser.isSet(options.render)) {
        // A picture of a diagram read only in part would look complete, so none is drawn.
        if (damaged)
            return fail(QStringLiteral("nothing drawn: %1 damaged.").arg(damagedIds(reader)));
        QString reason;
        // The file of -o is known to be given, as usageProblem refuses --render without it.
        if (!renderItemDiagram(project, parser.value(options.render), parser.value(options.output), &reason))
            return fail(reason);
        return Success;
    }

    // What is left is text: the listing or the generated C. The listing is tested before the
    // damage, because it helps to find the damaged items, whereas code is refused.
    QString text;
    if (parser.isSet(options.list))
        text = projectListing(*project.model());
    else if (damaged)
        return fail(QStringLiteral("nothing generated: %1 damaged.").arg(damagedIds(reader)));
    else if (const int failed = generatedText(project, parser, options, &text))
        return failed;
    // Passes damaged on, so a listing of a damaged project is written in full and the exit code is
    // still 1.
    return writeText(text, parser, options, damaged);
}
