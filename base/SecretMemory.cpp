#include "base/SecretMemory.h"

#include <cstring>

namespace lumavert::SecretMemory {
namespace {

// The whole allocation, with any room kept before or after the text, since an earlier edit may
// have left part of the secret there. Raw data is never ours to overwrite, shared data only when
// every sharer is done with it.
template<typename Data> void clearAllocation(Data& d, bool evenShared = false)
{
    // Raw data has no header; it is never ours.
    if (!d.d_ptr() || (d.isShared() && !evenShared))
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

void wipeShared(QByteArray& bytes)
{
    clearAllocation(bytes.data_ptr(), true);
    bytes = QByteArray();
}

void wipe(QString& text)
{
    clearAllocation(text.data_ptr());
    text = QString();
}

} // namespace lumavert::SecretMemory
