#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

// Qt's file dialog writes sizes and dates in the system's language ("4 Jan 2027", "KiB"); this
// proxy of its file system model writes them in Russian, as the rest of the interface is.
class RussianFileDates : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Every file dialog of the application from now on is Qt's own (a desktop's dialog would
    // speak the system's language) and shows its sizes and dates through this proxy.
    static void useInFileDialogs();
    // The proxy on one dialog, unless it has one already.
    static void attach(QFileDialog* dialog);
    // "512 Б", "17,7 КБ", "3 МБ".
    static QString sizeText(qint64 bytes);
};
