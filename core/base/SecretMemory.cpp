#include "core/base/SecretMemory.h"

#include <cstring>

namespace lumavert::SecretMemory {
namespace {

// The whole allocation, with any room kept before or after the text, since an earlier edit may
// have left part of the secret there. Raw and shared data are not ours to overwrite (a null
// header counts as shared).
template<typename Data> void clearAllocation(Data& d)
{
    if (d.isShared())
        return;
    auto* begin = d.data() - d.freeSpaceAtBegin();
    // The compiler may drop a plain memset of memory about to be freed.
    explicit_bzero(begin, std::size_t(d.constAllocatedCapacity()) * sizeof(*begin));
}

} // namespace

void wipe(QByteArray& bytes)
{
    clearAllocation(bytes.data_ptr());
    bytes = QByteArray();
}

void wipe(QString& text)
{
    clearAllocation(text.data_ptr());
    text = QString();
}

} // namespace lumavert::SecretMemory
