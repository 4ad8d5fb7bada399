#pragma once

#include "core/cloud/TokenPair.h"

#include <optional>

namespace lumavert {

// Where the account's token pair survives a restart.
class TokenStoring
{
public:
    virtual ~TokenStoring() = default;

    // Nothing when no pair is stored or the stored one does not read.
    virtual std::optional<TokenPair> load() = 0;
    // Stores the pair, or forgets the stored one when given nothing. True when the store now
    // holds what it was given.
    virtual bool save(const std::optional<TokenPair>& pair) = 0;
};

} // namespace lumavert
