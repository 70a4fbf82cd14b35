#include "diagramText.h"

#include "vpl/cAlgModel.h"

#include <QByteArray>
#include <QDataStream>

QString diagramToText(vpl::cAlgModel* model, bool closeOpen)
{
    QByteArray bytes;
    if (closeOpen) {
        QDataStream stream(&bytes, QIODevice::WriteOnly | QIODevice::Truncate);
        model->save(stream);
    } else {
        bytes = model->snapshot();
    }
    return QString::fromLatin1(bytes.toBase64());
}

void diagramFromText(vpl::cAlgModel* model, const QString& text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    model->load(stream);
}
