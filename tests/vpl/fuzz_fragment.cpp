// Reads arbitrary bytes as a clipboard fragment. One that is taken pastes into a diagram whose
// bytes then read back and save again to the same bytes, and its own bytes read again.
#include "vpl/cAlgFragment.h"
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
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    vpl::cAlgFragment fragment;
    if (!fragment.read(input))
        return 0;
    vpl::cAlgFragment again;
    if (!again.read(fragment.bytes()))
        std::abort();
    vpl::cAlgModel model(fragment.mode());
    model.newAlgorithm(2);
    QStandardItem* branch = model.item(0, 0)->child(0, 0);
    if (!fragment.pasteInto(&model, branch))
        return 0;
    const QByteArray first = saved(model);
    vpl::cAlgModel copy(fragment.mode());
    QDataStream in(first);
    copy.load(in);
    if (copy.loadReport().damaged || saved(copy) != first)
        std::abort();
    return 0;
}
