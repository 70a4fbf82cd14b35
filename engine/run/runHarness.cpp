/*
 * Writes the C text that surrounds the device's code in unit.c: prelude() goes before it and
 * unitTail() after it. unitTail() is built from the public fields, so they must be filled in
 * first. Its tables and __tv_call number variables by their index in `variables` and elements from
 * 1, and RunTrace and RunCoverage decode the child's data by that same numbering. runtime() reads
 * no fields and returns the separate harness.c from the resources.
 */
#include "runHarness.h"

#include <QFile>
#include <QStringList>

namespace {

// Picks the variables whose indices go into __tv_outputs. callVariables() and callAndReport() must
// supply one address for each of them, in the same order, since the child gets the values as a
// bare array.
bool reported(const RunVariable& variable)
{
    return variable.role == RunVariable::Role::Output || variable.role == RunVariable::Role::Result;
}

// The C expression that reads input argument number %1 as the variable's type.
QString argumentReading(const QString& type)
{
    // The %1 stays in the returned text for callVariables() to fill in. Unsigned types have a
    // reader of their own because the upper half of the unsigned 64-bit range does not fit a
    // signed long long.
    if (type == QLatin1String("float") || type == QLatin1String("double"))
        return QStringLiteral("__tv_real(argv[%1])");
    if (type.startsWith(QLatin1String("unsigned ")))
        return QStringLiteral("__tv_uint(argv[%1])");
    if (type == QLatin1String("bool"))
        return QStringLiteral("__tv_int(argv[%1]) != 0");
    return QStringLiteral("__tv_int(argv[%1])");
}

} // namespace

QString RunHarness::prelude()
{
    // The #ifndef defaults let the build command choose a mode with -D. When all four are 0 the
    // markers become ((void)0) and their arguments are not evaluated. The function declarations
    // stay outside that condition because __tv_call uses them in every mode.
    return QStringLiteral(
        "#ifndef TV_TRACE\n"
        "#define TV_TRACE 0\n"
        "#endif\n"
        "#ifndef TV_LINES\n"
        "#define TV_LINES 0\n"
        "#endif\n"
        "#ifndef TV_COVER\n"
        "#define TV_COVER 0\n"
        "#endif\n"
        "#ifndef TV_CASES\n"
        "#define TV_CASES 0\n"
        "#endif\n"
        "// Before each element: which it is and, through __TV_F, the variables of the function it is in.\n"
        "void __tv_ev(int n, void* const* frame);\n"
        "void __tv_sw(int n, void* const* frame);\n"
        "void __tv_returned(void* const* values, int count);\n"
        "// Set when the run item ends without a return statement: then it gives no value.\n"
        "int __tv_fell;\n"
        "long long __tv_int(const char* text);\n"
        "unsigned long long __tv_uint(const char* text);\n"
        "double __tv_real(const char* text);\n"
        "#if TV_TRACE || TV_LINES || TV_COVER || TV_CASES\n"
        "#define __TV_E(n, f) __tv_ev((n), (f))\n"
        "#define __TV_W(n, f) __tv_sw((n), (f))\n"
        "#else\n"
        "#define __TV_E(n, f) ((void)0)\n"
        "#define __TV_W(n, f) ((void)0)\n"
        "#endif\n"
        "#define __TV_F ((void* const*)0)\n");
}

QString RunHarness::unitTail() const
{
    // The order matters to the C compiler: __tv_result has to be declared before callFunction()
    // names it, and the platform variables before the address table that may refer to them.
    QString t = QStringLiteral("\n\n// Run harness: what the trace reports, and the call of the item\n");
    if (!platformDefinitions.isEmpty())
        t += QStringLiteral("// Platform variables as plain variables of their types\n") + platformDefinitions;
    if (!resultType.isEmpty())
        t += QStringLiteral("static %1 __tv_result;\n").arg(resultType);
    return t + variableTables() + wayTables() + callFunction();
}

// For coverage: per element where its ways begin in __tv_ways, and where its counts begin in
// the child's table of ways taken (one more than its ways: any other next element).
QString RunHarness::wayTables() const
{
    // The leading 0 fills index 0, since elements count from 1, and a closing entry lets element
    // n's range run from [n] to [n + 1]. Three elements with ways {2, 3}, {} and {1} give
    // __tv_way_at 0, 0, 2, 2, 3 and __tv_slot_at 0, 0, 3, 3, 5.
    QStringList wayAt{QStringLiteral("0")};
    QStringList slotAt{QStringLiteral("0")};
    QStringList list;
    int slotCount = 0;
    for (int n = 1; n <= elementCount; ++n) {
        const QVector<int> own = ways.value(n - 1);
        wayAt << QString::number(list.size());
        slotAt << QString::number(slotCount);
        for (int way : own)
            list << QString::number(way);
        // RunCoverage::add() walks the slots by this same rule, so the two must change together.
        slotCount += own.isEmpty() ? 0 : own.size() + 1;
    }
    wayAt << QString::number(list.size());
    slotAt << QString::number(slotCount);
    // Keeps the initialiser from being empty when no element has ways; no range in __tv_way_at
    // reaches this entry.
    list << QStringLiteral("0");
    return QStringLiteral("#if TV_COVER\n"
                          "const int __tv_way_at[] = { %1 };\n"
                          "const int __tv_ways[] = { %2 };\n"
                          "const int __tv_slot_at[] = { %3 };\n"
                          "const int __tv_slots = %4;\n"
                          "#endif\n\n")
        .arg(wayAt.join(QStringLiteral(", ")), list.join(QStringLiteral(", ")), slotAt.join(QStringLiteral(", ")))
        .arg(slotCount);
}

// Per variable its size, its place in the shadow copy and a global's address; which are reported
// on return; and the longest record an element's event can take.
QString RunHarness::variableTables() const
{
    const int count = variables.size();
    QStringList sizes;
    QStringList offsets;
    QStringList globals;
    QStringList outputs;
    int total = 0;
    // An event starts with 7 bytes: the letter 'E', 4 for the element and 2 for the count. Each
    // variable can add a 2-byte index and its value, so variables of 4 and 1 bytes give 7 + 6 + 3
    // = 16. RunTrace::takeEvents() reads this format.
    int record = 7;
    for (int i = 0; i < count; ++i) {
        const int size = RunUnit::valueSize(variables.at(i).type);
        sizes << QString::number(size);
        offsets << QString::number(total);
        total += size;
        record += 2 + size;
        // Frame variables have no fixed address, so they get 0 here and are reached through the
        // frame pointer passed with each event. With frameCount 3, variable 3 is the first entry
        // of globalAddresses.
        globals << (i < frameCount ? QStringLiteral("0") : globalAddresses.value(i - frameCount, QStringLiteral("0")));
        if (reported(variables.at(i)))
            outputs << QString::number(i);
    }
    sizes << QStringLiteral("0");
    offsets << QString::number(total);
    globals << QStringLiteral("0");
    // Counted before the filler 0 is appended, so the filler is not reported as variable 0.
    const int outputCount = outputs.size();
    outputs << QStringLiteral("0");

    QString t = QStringLiteral("const int __tv_vars = %1;\nconst int __tv_frame = %2;\nconst int __tv_elements = %3;\n"
                               "const int __tv_maxrec = %4;\n")
                    .arg(count)
                    .arg(frameCount)
                    .arg(elementCount)
                    .arg(record);
    t += QStringLiteral("const unsigned short __tv_size[] = { %1 };\n").arg(sizes.join(QStringLiteral(", ")));
    t += QStringLiteral("const unsigned int __tv_off[] = { %1 };\n").arg(offsets.join(QStringLiteral(", ")));
    t += QStringLiteral("void* const __tv_global[] = { %1 };\n").arg(globals.join(QStringLiteral(", ")));
    // The extra byte keeps the array valid with no variables, as C has no arrays of size zero.
    t += QStringLiteral("unsigned char __tv_shadow[%1];\n").arg(total + 1);
    t += QStringLiteral("unsigned char __tv_seen[%1];\n").arg(count + 1);
    t += QStringLiteral("const unsigned short __tv_outputs[] = { %1 };\n").arg(outputs.join(QStringLiteral(", ")));
    t += QStringLiteral("const int __tv_output_count = %1;\n\n").arg(outputCount);
    return t;
}

// __tv_call: the inputs read from argv, the item called, what it gave back reported.
QString RunHarness::callFunction() const
{
    int inputs = 0;
    for (const RunVariable& v : variables)
        inputs += v.role == RunVariable::Role::Input ? 1 : 0;
    QString t = QStringLiteral("int __tv_call(int argc, char** argv)\n{\n");
    // argv[0] is the program's name, so an item with two inputs needs argc to be 3; with another
    // number the call returns before the item runs.
    t += QStringLiteral("  if (argc != %1)\n    return 125;\n").arg(inputs + 1);
    QStringList callArguments;
    if (!classIdentifier.isEmpty()) {
        t += QStringLiteral("  static struct %1 __tv_self;\n").arg(classIdentifier);
        // Each case starts from a zeroed object, as a single run does.
        t += QStringLiteral("#if TV_CASES\n  {\n    static const struct %1 __tv_zero;\n    __tv_self = __tv_zero;\n  }\n#endif\n")
                 .arg(classIdentifier);
        // Goes in ahead of the arguments callVariables() appends, so a method must take its object
        // as the first parameter.
        callArguments << QStringLiteral("&__tv_self");
    }
    QStringList outputAddresses;
    t += callVariables(&callArguments, &outputAddresses);
    return t + callAndReport(callArguments, outputAddresses);
}

// A local per input (read from its argument) and per output (the item writes through its address).
QString RunHarness::callVariables(QStringList* callArguments, QStringList* outputAddresses) const
{
    QString t;
    int input = 0;
    for (int i = 0; i < variables.size(); ++i) {
        const RunVariable& v = variables.at(i);
        // The name carries the index in `variables`, while argv goes by the count of inputs. For
        // input, output, input the call gets __tv_v0 from argv[1], &__tv_v1, and __tv_v2 from
        // argv[2]. Variables in other roles get no local and no argument.
        const QString name = QStringLiteral("__tv_v%1").arg(i);
        if (v.role == RunVariable::Role::Input) {
            ++input;
            t += QStringLiteral("  %1 %2 = (%1)%3;\n").arg(v.type, name, argumentReading(v.type).arg(input));
            *callArguments << name;
        } else if (v.role == RunVariable::Role::Output) {
            // The starting 0 gives the report a defined value even if the item never writes this
            // output.
            t += QStringLiteral("  %1 %2 = 0;\n").arg(v.type, name);
            *callArguments << QLatin1Char('&') + name;
            *outputAddresses << QStringLiteral("(void*)&") + name;
        }
    }
    return t;
}

QString RunHarness::callAndReport(const QStringList& callArguments, QStringList outputAddresses) const
{
    QString t;
    // The result is the last variable, so its value comes last, as its index does.
    const QString call = QStringLiteral("%1(%2)").arg(functionIdentifier, callArguments.join(QStringLiteral(", ")));
    QString reportedCount = QStringLiteral("__tv_output_count");
    if (resultType.isEmpty()) {
        t += QStringLiteral("  %1;\n").arg(call);
    } else {
        t += QStringLiteral("  __tv_result = %1;\n").arg(call);
        outputAddresses << QStringLiteral("(void*)&__tv_result");
        // Taking one off the count leaves out the result when the item ended without a return
        // statement, which works only because its address is last in `values`. With two outputs
        // and a result, 3 values are reported, or 2 when __tv_fell is set.
        reportedCount = QStringLiteral("__tv_fell ? __tv_output_count - 1 : __tv_output_count");
    }
    outputAddresses << QStringLiteral("0");
    // Flushing first means what the item printed through stdout has left the buffer before its
    // return is reported.
    t += QStringLiteral("  fflush(stdout);\n"
                        "  {\n"
                        "    void* const values[] = { %1 };\n"
                        "    __tv_returned(values, %2);\n"
                        "  }\n"
                        "  return 0;\n"
                        "}\n")
             .arg(outputAddresses.join(QStringLiteral(", ")), reportedCount);
    return t;
}

QString RunHarness::runtime()
{
    // The child's side lives in harness.c in the source tree, so that it reads and compiles as C.
    static const QString text = [] {
        // A resource linked in from a static library may not register itself, so this is done by
        // hand before the file is opened. The static local makes the read happen once.
        Q_INIT_RESOURCE(harness);
        QFile file(QStringLiteral(":/run/harness.c"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}
