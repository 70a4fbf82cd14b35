// Reads arbitrary bytes as a diagram. Whatever is kept must save, read back and save again to the
// same bytes: the repair after reading leaves nothing for a second repair to do.
#include "vpl/cAlgModel.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray saved(vpl::cAlgModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    model.save(out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    for (vpl::cAlgModel::Mode mode : {vpl::cAlgModel::Mode::Algorithm, vpl::cAlgModel::Mode::Variables}) {
        vpl::cAlgModel model(mode);
        QDataStream in(input);
        model.load(in);
        const QByteArray first = saved(model);
        vpl::cAlgModel copy(mode);
        QDataStream again(first);
        copy.load(again);
        if (saved(copy) != first)
            std::abort();
    }
    return 0;
}
