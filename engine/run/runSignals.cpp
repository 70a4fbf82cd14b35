/*
 * Turns a signal number into its name and into a Russian explanation for the user. The two
 * functions are independent and keep no state.
 */
#include "runSignals.h"

#include <QCoreApplication>

#include <csignal>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("cItemRun", text);
}

} // namespace

QString signalName(int number)
{
    switch (number) {
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGFPE: return QStringLiteral("SIGFPE");
    case SIGBUS: return QStringLiteral("SIGBUS");
    case SIGILL: return QStringLiteral("SIGILL");
    case SIGABRT: return QStringLiteral("SIGABRT");
    case SIGKILL: return QStringLiteral("SIGKILL");
    case SIGPIPE: return QStringLiteral("SIGPIPE");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGXFSZ: return QStringLiteral("SIGXFSZ");
    // Zero stands for no signal and gives an empty string; another unlisted number keeps its
    // value, so 31 gives "SIG31".
    default: return number ? QStringLiteral("SIG%1").arg(number) : QString();
    }
}

QString signalMeaning(int number, int code)
{
    switch (number) {
    case SIGSEGV: return tr("Обращение к недоступной памяти");
    case SIGFPE:
        // The code matters for SIGFPE alone: integer and floating-point division by zero share one
        // text, and other causes such as overflow get the general one.
        return code == FPE_INTDIV || code == FPE_FLTDIV ? tr("Деление на ноль") : tr("Арифметическая ошибка");
    case SIGBUS: return tr("Ошибка обращения к памяти");
    case SIGILL: return tr("Недопустимая команда процессора");
    case SIGABRT: return tr("Аварийное завершение");
    case SIGPIPE: return tr("Вывод программы больше никто не читает");
    case SIGXFSZ: return tr("Вывод программы превысил предел размера файла");
    // SIGKILL and SIGTERM have names above but end up here.
    default: return tr("Аварийное завершение");
    }
}
