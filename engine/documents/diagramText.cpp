#include "diagramText.h"

#include "vpl/cAlgModel.h"

#include <QByteArray>
#include <QDataStream>

#include <algorithm>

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

vpl::LoadReport diagramFromText(vpl::cAlgModel* model, const QString& text, QByteArray* read)
{
    // Line breaks and spaces may come from a hand-edited file; anything else outside the alphabet
    // means the text was changed.
    QByteArray base64 = text.toLatin1();
    // One pass: QByteArray::replace with an empty text searches the whole text once per character.
    base64.truncate(int(std::remove_if(base64.begin(), base64.end(),
                                       [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; })
                        - base64.begin()));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    const bool textWhole = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    const QByteArray bytes = textWhole ? decoded.decoded : QByteArray::fromBase64(base64);
    QDataStream stream(bytes);
    model->load(stream);
    vpl::LoadReport report = model->loadReport();
    // The text holds one diagram and nothing after it.
    if (!textWhole || !stream.atEnd())
        report.damaged = true;
    if (read)
        *read = bytes;
    return report;
}
