/*
 * Compiles the generated C text of each device in turn, and for a build also links it and copies
 * the firmware into the device's own folder. Device snapshots are first turned into units on a
 * worker thread; ready units go straight to begin(). From there next() sets up one unit and fills
 * m_commands, runCommand() launches the command at m_command, and processFinished() either moves
 * on to the following command or closes the unit. Steps between units go through the event loop,
 * so the object stays responsive and can be cancelled. Problems gather in m_problems, and
 * finished() tells whether the run was cancelled.
 */
#include "cProjectCheck.h"

#include "compilerDiagnostics.h"

#include "process/cContainedProcess.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

// Kept outside the unnamed namespace below: Q_INIT_RESOURCE declares a global function and does
// not work inside a namespace. Calling it makes the embedded files available even when they are
// linked in from a static library.
static void initFirmwareResources()
{
    Q_INIT_RESOURCE(firmware);
}

namespace {

// The file written in next(), the compiler's argument and the name given to compilerDiagnostics()
// have to agree, so all three use this constant.
const QString sourceName = QStringLiteral("unit.c");

// The firmware's entry point: the chip's runtime set up first, then the device's programs in tree
// order, for ever.
QString entryText(const CheckUnit& unit, bool runtime)
{
    QString entry = QStringLiteral("/* Entry point of the firmware: the device's programs in tree order, for ever. */\n");
    if (runtime)
        entry += QStringLiteral("void tarvik_runtime_init(void);\n");
    // A program is given as return type and name: "void Blink" is declared as "void Blink(void);",
    // and the loop below takes the part after the last space to call "Blink();". With no programs
    // main() still links and loops over nothing.
    for (const QString& program : unit.programs)
        entry += program + QStringLiteral("(void);\n");
    entry += QStringLiteral("\nint main(void)\n{\n");
    if (runtime)
        entry += QStringLiteral("  tarvik_runtime_init();\n");
    entry += QStringLiteral("  for (;;) {\n");
    for (const QString& program : unit.programs)
        entry += QStringLiteral("    ") + program.section(QLatin1Char(' '), -1) + QStringLiteral("();\n");
    entry += QStringLiteral("  }\n  return 0;\n}\n");
    return entry;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    // The byte count and the flush are both checked, so that a full disk is reported here; an
    // error found only when the destructor closes the file would be lost. The error text is set on
    // failure alone.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

cProjectCheck::cProjectCheck(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The flag goes up before the tree is stopped, because the stopped process then counts as
        // crashed and processFinished() must not report it a second time.
        m_timedOut = true;
        addDeviceProblem(tr("%1 не закончил работу за %2 с и остановлен")
                             .arg(m_commands.value(m_command).tool)
                             .arg(timeLimitMs() / 1000));
        if (m_process)
            m_process->stopTree();
    });
}

cProjectCheck::~cProjectCheck()
{
    // A preparation reads only its own copies, but its thread must end before the object goes.
    for (QThread* thread : findChildren<QThread*>())
        thread->wait();
    // Deleted here and not left to QObject, whose children go only after the members: the process
    // must be gone before m_folder removes the directory it works in.
    if (m_process) {
        m_process->disconnect(this);
        delete m_process; // stops the tree and waits for it
        m_process = nullptr;
    }
}

int cProjectCheck::timeLimitMs()
{
    return cContainedProcess::compilerTimeLimitMs();
}

QStringList cProjectCheck::compilerArguments(const PlatformToolchain& toolchain, const QString& source)
{
    // The object is made (not syntax only) so that what the back end refuses is found too.
    return toolchain.flags
           + QStringList{QStringLiteral("-fdiagnostics-color=never"), QStringLiteral("-fno-diagnostics-show-caret"),
                         QStringLiteral("-c"), source, QStringLiteral("-o"), QStringLiteral("unit.o")};
}

void cProjectCheck::start(const QList<CheckUnit>& units, const QList<CheckProblem>& earlier)
{
    // A run in progress is ended first, so its finished(true) is emitted before anything of the
    // new run is set up.
    cancel();
    begin(units, earlier, QString());
}

void cProjectCheck::startBuild(const QList<CheckUnit>& units, const QString& folder, const QList<CheckProblem>& earlier)
{
    cancel();
    begin(units, earlier, folder);
}

void cProjectCheck::start(const QList<DeviceSnapshot>& devices)
{
    cancel();
    prepare(devices, QString());
}

void cProjectCheck::startBuild(const QList<DeviceSnapshot>& devices, const QString& folder)
{
    cancel();
    prepare(devices, folder);
}

void cProjectCheck::begin(const QList<CheckUnit>& units, const QList<CheckProblem>& earlier, const QString& buildFolder)
{
    // An empty build folder means a check without linking; next() and processFinished() decide by
    // that same test.
    m_units = units;
    m_problems = earlier;
    m_images.clear();
    m_buildFolder = buildFolder;
    m_folders.clear();
    // Needs m_units and m_problems in place, since it reads the device names from the one and
    // appends its warnings to the other.
    if (!buildFolder.isEmpty())
        noteFolderClashes();
    // next() increments before it reads, so -1 makes unit 0 the first.
    m_current = -1;
    m_running = true;
    m_folder = std::make_unique<QTemporaryDir>();
    // Started from the event loop, so that a caller's connections made after start() see everything.
    QTimer::singleShot(0, this, &cProjectCheck::next);
}

void cProjectCheck::prepare(const QList<DeviceSnapshot>& devices, const QString& buildFolder)
{
    m_units.clear();
    m_problems.clear();
    m_images.clear();
    // Set before the thread starts, so that cancel() already works during the preparation.
    m_running = true;
    // The result is shared by the worker and the handler below, so it outlives whichever lets go
    // first. The worker uses a copy of the device list and touches no member of this object.
    auto prepared = std::make_shared<PreparedCheck>();
    QThread* thread = QThread::create([devices, prepared] { *prepared = prepareCheck(devices); });
    thread->setParent(this);
    m_preparation = thread;
    // Queued: finished() comes from the preparing thread, the rest runs in this object's.
    connect(thread, &QThread::finished, this, [this, thread, prepared, buildFolder] {
        // Comes before the test so that an abandoned thread is freed too. The handler then
        // compares its thread with m_preparation, and the result of a cancelled or replaced
        // preparation is dropped.
        thread->deleteLater();
        if (thread != m_preparation)
            return; // cancelled, or another check started since
        m_preparation = nullptr;
        begin(prepared->units, prepared->problems, buildFolder);
    });
    thread->start();
}

QString cProjectCheck::folderName(const QString& device)
{
    QString name;
    // Characters that file systems reserve and control characters become underscores, so "Lamp:
    // 1/2" gives "Lamp_ 1_2" and a separator cannot make a nested path.
    for (const QChar c : device)
        name += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    // Leading dots, spaces and dashes are dropped: "-Pump" becomes "Pump", while ".." loses
    // everything and falls back to "device".
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return name.trimmed().isEmpty() ? QStringLiteral("device") : name.trimmed();
}

QStringList cProjectCheck::folderNames(const QStringList& devices)
{
    QStringList folders;
    QSet<QString> taken;
    for (const QString& device : devices) {
        const QString base = folderName(device);
        QString folder = base;
        // Numbering starts at 2 and goes on until the name is free. "Lamp", "lamp", "Lamp" give
        // "Lamp", "lamp_2", "Lamp_3": the third finds Lamp_2 taken as well, because names are
        // compared case-folded.
        for (int n = 2; taken.contains(folder.toCaseFolded()); ++n)
            folder = base + QStringLiteral("_%1").arg(n);
        taken.insert(folder.toCaseFolded()); // one folder on a file system that ignores case, too
        folders << folder;
    }
    return folders;
}

// Devices whose names make one folder name are built side by side, and the user is told where.
void cProjectCheck::noteFolderClashes()
{
    QStringList devices;
    for (const CheckUnit& unit : m_units)
        devices << unit.device;
    // Stays parallel to m_units; finishBuild() looks up its folder by m_current.
    m_folders = folderNames(devices);
    for (int i = 0; i < m_units.size(); ++i) {
        // The first device to claim a name keeps it and gets no warning; the later ones, whose
        // folder differs from their plain name, do.
        if (m_folders.at(i) == folderName(devices.at(i)))
            continue;
        CheckProblem problem;
        problem.severity = CheckProblem::Warning;
        problem.device = devices.at(i);
        problem.message = tr("Имя устройства даёт ту же папку «%1», что и у другого устройства: оно собрано в папку «%2»")
                              .arg(folderName(devices.at(i)), m_folders.at(i));
        m_problems << problem;
    }
}

void cProjectCheck::cancel()
{
    // Without a run there is nothing to end, and finished() is not emitted.
    if (!m_running)
        return;
    m_running = false;
    // A preparation thread cannot be interrupted, so it runs to its end; the cleared pointer tells
    // its handler to discard the result.
    m_preparation = nullptr;
    m_timer->stop();
    if (m_process) {
        m_process->disconnect(this);
        // Deleted at once instead of later, because the temporary folder is removed a few lines
        // below.
        delete m_process; // stops the tree and waits for it, before its folder goes
        m_process = nullptr;
    }
    m_folder.reset();
    emit finished(true);
}

void cProjectCheck::addDeviceProblem(const QString& message)
{
    CheckProblem problem;
    // Needs a valid m_current, so it is usable only once next() has moved to a unit. Problems
    // found before that, as in noteFolderClashes(), name their device themselves.
    problem.device = m_units.at(m_current).device;
    problem.message = message;
    m_problems << problem;
}

void cProjectCheck::next()
{
    // The call was queued, and cancel() may have come in between.
    if (!m_running)
        return;
    ++m_current;
    if (m_current >= m_units.size()) {
        // The state is settled before the signal, so a slot may start the next check from it.
        // False means the run reached its end, with or without problems.
        m_running = false;
        m_folder.reset();
        emit finished(false);
        return;
    }
    const CheckUnit& unit = m_units.at(m_current);
    emit progress(m_current, m_units.size(), unit.device);

    const bool building = !m_buildFolder.isEmpty();
    if (building && !unit.toolchain.named) {
        // The host compiler stands in for a check only: what it links runs on this computer.
        addDeviceProblem(tr("Прошивка не собрана: в каталоге платформ нет компилятора для «%1», "
                            "а компилятор этой машины сделал бы программу для компьютера, не для устройства")
                             .arg(unit.device));
        // The next unit is queued and not called directly: a long row of failing units does not
        // deepen the stack, and a cancel can get in between.
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    if (!unit.toolchain.note.isEmpty()) {
        CheckProblem note;
        note.severity = CheckProblem::Warning;
        note.device = unit.device;
        note.message = unit.toolchain.note;
        m_problems << note;
    }
    // Tested for each unit and not once in begin(), so that every device left unchecked gets its
    // own entry.
    if (!m_folder || !m_folder->isValid()) {
        addDeviceProblem(tr("Не удалось создать временную папку для проверки"));
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    // A fresh folder per unit: nothing of one device's run is seen by the next.
    const QDir folder(m_folder->path());
    const QString work = QStringLiteral("unit%1").arg(m_current);
    QFile source(folder.filePath(work + QLatin1Char('/') + sourceName));
    // The folder is made first and the file opened after it; the || chain keeps that order and
    // stops at the first failure.
    if (!folder.mkpath(work) || !source.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || source.write(unit.text.toUtf8()) < 0 || !source.flush()) {
        addDeviceProblem(tr("Не удалось записать код устройства во временную папку: %1").arg(source.errorString()));
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    // Closed before the compiler is started, which opens the file by name.
    source.close();
    m_work = folder.filePath(work);

    m_commands.clear();
    m_command = 0;
    // A check is the single compile of the device text. A build gets its whole list of commands
    // from prepareBuild(), which has already recorded the problem when it returns false.
    if (m_buildFolder.isEmpty()) {
        m_commands << Command{unit.toolchain.compiler, compilerArguments(unit.toolchain, sourceName)};
    } else if (!prepareBuild(unit, QDir(m_work))) {
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    runCommand();
}

bool cProjectCheck::writeRuntime(const QString& runtime, const QDir& work, QStringList* files)
{
    initFirmwareResources();
    const QDir sources(QStringLiteral(":/firmware/") + runtime);
    files->clear();
    if (!sources.exists()) {
        addDeviceProblem(tr("Нет среды выполнения «%1» для микроконтроллера устройства").arg(runtime));
        return false;
    }
    // Sorted by name, so compile and link order are the same on each run. The list holds the files
    // of all kinds; prepareBuild() picks out the sources and the linker script, while the rest
    // simply lie beside them in the work folder.
    for (const QString& name : sources.entryList(QDir::Files, QDir::Name)) {
        QFile source(sources.filePath(name));
        QString error;
        if (!source.open(QIODevice::ReadOnly) || !writeFile(work.filePath(name), source.readAll(), &error)) {
            addDeviceProblem(tr("Не удалось записать код устройства во временную папку: %1").arg(error));
            return false;
        }
        *files << name;
    }
    return true;
}

bool cProjectCheck::prepareBuild(const CheckUnit& unit, const QDir& work)
{
    // The order of the commands carries meaning for processFinished(): the device text must be
    // command 0, as diagnostics are parsed for that one alone, and the size tool must be last for
    // its figures to be read. New steps belong between the two.
    const PlatformToolchain& toolchain = unit.toolchain;
    const PlatformChip& chip = toolchain.chip;
    QStringList runtime;
    if (!chip.runtime.isEmpty() && !writeRuntime(chip.runtime, work, &runtime))
        return false;
    QString error;
    if (!writeFile(work.filePath(QStringLiteral("entry.c")), entryText(unit, !chip.runtime.isEmpty()).toUtf8(), &error)) {
        addDeviceProblem(tr("Не удалось записать код устройства во временную папку: %1").arg(error));
        return false;
    }
    // Debug information lets a debugger find the elements (DWARF: avr-gcc would write stabs for a
    // plain -g, which overflow on a large device); the clock is the chip's.
    QStringList flags = toolchain.flags + QStringList{QStringLiteral("-gdwarf-4")};
    // A clock of 16000000 gives -DTARVIK_CLOCK_HZ=16000000UL; an unset one leaves the macro
    // undefined instead of defining it as 0.
    if (chip.clockHz > 0)
        flags << QStringLiteral("-DTARVIK_CLOCK_HZ=%1UL").arg(chip.clockHz);
    // compilerArguments() takes its flags from the toolchain, so a copy carries the extended ones
    // and the unit stays unchanged.
    PlatformToolchain compiling = toolchain;
    compiling.flags = flags;
    // The viewer's main() stays in the device text under another name; entry.c has the real one.
    m_commands << Command{toolchain.compiler,
                          QStringList{QStringLiteral("-Dmain=tarvik_device_text_main")}
                              + compilerArguments(compiling, sourceName)};
    QStringList objects{QStringLiteral("unit.o")};
    QStringList script;
    // The linker script is passed with -T and is not compiled. Objects keep the source suffix, as
    // in start.c.o, so a .c and a .S file of the same name do not overwrite each other.
    for (const QString& file : runtime) {
        if (file == QLatin1String("link.ld")) {
            script = QStringList{QStringLiteral("-T"), file};
        } else if (file.endsWith(QLatin1String(".c")) || file.endsWith(QLatin1String(".S"))) {
            m_commands << Command{toolchain.compiler, flags + QStringList{QStringLiteral("-c"), file, QStringLiteral("-o"),
                                                                          file + QStringLiteral(".o")}};
            objects << file + QStringLiteral(".o");
        }
    }
    // The linker's --defsym expects name=value, so each entry has to come in that form; -Wl hands
    // it through the compiler driver.
    QStringList symbols;
    for (const QString& symbol : unit.registerSymbols)
        symbols << QStringLiteral("-Wl,--defsym=") + symbol;
    // entry.c is compiled within the link step, without the -Dmain renaming of command 0, so its
    // main() is the one the program starts with.
    m_commands << Command{toolchain.compiler, flags + toolchain.linkFlags + QStringList{QStringLiteral("entry.c")} + objects
                                                  + script + symbols
                                                  + QStringList{QStringLiteral("-o"), QStringLiteral("firmware.elf")}};
    // Both formats are made from the linked ELF file, the hex one without the .eeprom section.
    // With another image kind no conversion is added and the ELF file is the result.
    if (toolchain.image == QLatin1String("ihex"))
        m_commands << Command{toolchain.objcopy,
                              {QStringLiteral("-O"), QStringLiteral("ihex"), QStringLiteral("-R"), QStringLiteral(".eeprom"),
                               QStringLiteral("firmware.elf"), QStringLiteral("firmware.hex")}};
    else if (toolchain.image == QLatin1String("binary"))
        m_commands << Command{toolchain.objcopy,
                              {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("firmware.elf"),
                               QStringLiteral("firmware.bin")}};
    if (!toolchain.size.isEmpty())
        m_commands << Command{toolchain.size, {QStringLiteral("firmware.elf")}};
    return true;
}

void cProjectCheck::runCommand()
{
    const CheckUnit& unit = m_units.at(m_current);
    const Command& command = m_commands.at(m_command);
    const QString program = QStandardPaths::findExecutable(command.tool);
    if (program.isEmpty()) {
        const QString packages = unit.toolchain.packages.join(QLatin1Char(' '));
        addDeviceProblem(packages.isEmpty()
                             ? tr("Не найден компилятор %1").arg(command.tool)
                             : tr("Не найден компилятор %1: установите пакет %2").arg(command.tool, packages));
        // Marks the problem added just above, so that a missing tool can be told apart from faulty
        // code. The rest of this unit's commands are skipped.
        m_problems.last().toolchainMissing = true;
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    m_process = new cContainedProcess(this);
    m_process->setLimits(cContainedProcess::compilerLimits());
    m_process->setTemporaryFolder(m_folder->path());
    m_process->setWorkingDirectory(m_work);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(compilerEnvironment());
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &cProjectCheck::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &cProjectCheck::processFailed);
    // Reset for each command, like the timer: the time limit holds for a single tool, not for the
    // unit.
    m_timedOut = false;
    emit commandStarted(program, command.arguments);
    // Started first because processFailed() stops it, and a failed start may be reported from
    // within start().
    m_timer->start(timeLimitMs());
    m_process->start(program, command.arguments);
}

void cProjectCheck::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_timer->stop();
    const QString output = QString::fromUtf8(m_process->readAll());
    const CheckUnit& unit = m_units.at(m_current);
    const QString tool = m_commands.at(m_command).tool;
    QList<CheckProblem> found;
    // Later commands, such as linking, do not compile the device text, so their output is not
    // matched to the unit; they are judged by how they ended.
    if (m_command == 0) {
        found = compilerDiagnostics(output, unit, sourceName);
        m_problems << found;
    }
    const bool anyError = std::any_of(found.begin(), found.end(),
                                      [](const CheckProblem& p) { return p.severity == CheckProblem::Error; });
    bool failed = anyError;
    // A tool that failed without a recognised error still has to leave a trace, so the last 500
    // characters of its output are quoted.
    if (status == QProcess::NormalExit && exitCode != 0 && !anyError) {
        addDeviceProblem(tr("%1 завершился с кодом %2: %3").arg(tool).arg(exitCode).arg(output.trimmed().right(500)));
        // The process limit is tested before the crash case, since a tree stopped for that reason
        // would otherwise be reported as a plain crash.
        failed = true;
    } else if (m_process->ending() == cContainedProcess::Ending::ProcessLimit) {
        addDeviceProblem(tr("%1 запустил больше %2 процессов и остановлен")
                             .arg(tool)
                             .arg(cContainedProcess::compilerLimits().processes));
        failed = true;
    } else if (status == QProcess::CrashExit) {
        // Killed for the time limit: that was said already.
        if (!anyError && found.isEmpty() && !m_timedOut)
            addDeviceProblem(tr("%1 завершился аварийно").arg(tool));
        failed = true;
    }
    if (!failed && !m_buildFolder.isEmpty() && tool == unit.toolchain.size && m_command == m_commands.size() - 1) {
        // Berkeley format: "text data bss dec hex filename", then one line of figures.
        const QStringList figures = output.section(QLatin1Char('\n'), 1, 1).simplified().split(QLatin1Char(' '));
        m_images.append(FirmwareImage{unit.device, QString(), {}, figures.value(0).toLongLong(),
                                      figures.value(1).toLongLong(), figures.value(2).toLongLong()});
    }
    // The index advances only after a success, so the first failing command ends the unit. The
    // finished process is deleted later because this slot runs inside its signal.
    if (!failed && ++m_command < m_commands.size()) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
        runCommand();
        return;
    }
    if (!failed && !m_buildFolder.isEmpty())
        finishBuild();
    // Reached after failures as well, so one broken device does not keep the others from being
    // checked.
    unitDone();
}

void cProjectCheck::finishBuild()
{
    const CheckUnit& unit = m_units.at(m_current);
    // An entry with this device's name and no folder yet is the one the size step has just added.
    // Testing the folder matters when two devices share a name: the earlier one already has its
    // folder and must not be reused. Without a size step a new entry is added, with -1 for unknown
    // figures.
    if (m_images.isEmpty() || m_images.last().device != unit.device || !m_images.last().folder.isEmpty())
        m_images.append(FirmwareImage{unit.device, QString(), {}, -1, -1, -1});
    FirmwareImage& image = m_images.last();
    const QDir target(QDir(m_buildFolder).filePath(m_folders.value(m_current, folderName(unit.device))));
    if (!target.mkpath(QStringLiteral("."))) {
        addDeviceProblem(tr("Не удалось создать папку %1").arg(QDir::toNativeSeparators(target.path())));
        // Removed again so that the list holds no image without a folder; the reference above is
        // not valid after this.
        m_images.removeLast();
        return;
    }
    image.folder = target.path();
    for (const QString& name : {QStringLiteral("firmware.elf"), QStringLiteral("firmware.hex"), QStringLiteral("firmware.bin")}) {
        const QString made = QDir(m_work).filePath(name);
        // Which files exist depends on the image kind: "binary" leaves firmware.elf and
        // firmware.bin, and the missing hex file is no problem.
        if (!QFile::exists(made))
            continue;
        // QFile::copy() refuses to overwrite, so the result of an earlier build has to go first.
        // If one file cannot be written, it stays out of the image's list and the others are still
        // tried.
        QFile::remove(target.filePath(name));
        if (!QFile::copy(made, target.filePath(name))) {
            addDeviceProblem(tr("Не удалось записать %1").arg(QDir::toNativeSeparators(target.filePath(name))));
            continue;
        }
        image.files << name;
    }
}

void cProjectCheck::processFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // finished() follows and tells the rest
    // No finished() comes after a failed start, so what processFinished() would do is done here:
    // stop the timer, then close the unit.
    m_timer->stop();
    addDeviceProblem(tr("Не удалось запустить %1: %2").arg(m_commands.at(m_command).tool, m_process->errorString()));
    unitDone();
}

void cProjectCheck::unitDone()
{
    // Expects a live m_process and is called from its signals, hence the deferred deletion. The
    // pointer is cleared at once so that a cancel before next() does not touch the old process.
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    QTimer::singleShot(0, this, &cProjectCheck::next);
}
