/*
 * Makes Qt's own file dialogs show sizes and dates in Russian. One call to useInFileDialogs
 * installs an application-wide event filter, which hands each QFileDialog to attach as it is
 * shown. From then on data answers the size and date columns itself and leaves other roles,
 * columns and source models to the base proxy.
 */
#include "russianFileDates.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int sizeColumn = 1;
constexpr int dateColumn = 3;

const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// Puts the proxy on each file dialog as it is first shown; static dialogs are reached only so.
class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                RussianFileDates::attach(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The index belongs to the proxy, so it is mapped to the source before the file system model is
// asked about it.
QVariant RussianFileDates::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != sizeColumn && index.column() != dateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == dateColumn)
        return russian().toString(files->lastModified(source), QLocale::ShortFormat);
    // Folders have no size in the dialog.
    if (files->isDir(source))
        return QIdentityProxyModel::data(index, role);
    return sizeText(files->size(source));
}

// Divides by 1024 until the amount is below 1024 or the last unit is reached, with one decimal
// under 10: 1536 gives "1,5 КБ", 20480 gives "20 КБ".
QString RussianFileDates::sizeText(qint64 bytes)
{
    // Qt's own units stay English ("KiB") in every language.
    if (bytes < 1024)
        return tr("%1 Б").arg(bytes);
    static const char* const units[] = {QT_TR_NOOP("%1 КБ"), QT_TR_NOOP("%1 МБ"), QT_TR_NOOP("%1 ГБ"), QT_TR_NOOP("%1 ТБ")};
    double amount = bytes / 1024.0;
    int unit = 0;
    while (amount >= 1024 && unit < 3) {
        amount /= 1024;
        ++unit;
    }
    return tr(units[unit]).arg(russian().toString(amount, 'f', amount < 10 ? 1 : 0));
}

void RussianFileDates::attach(QFileDialog* dialog)
{
    if (!dialog || dialog->proxyModel())
        return;
    dialog->setProxyModel(new RussianFileDates(dialog));
}

void RussianFileDates::useInFileDialogs()
{
    // The second call returns early, so one filter exists. Without an application nothing is
    // stored, and a later call can still install it.
    static DialogWatcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    watcher = new DialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}
