#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <memory>

namespace lumavert {

// The words the user refused to have learned, lower-cased, under "learnedWordsRejected".
struct LearningLedger
{
    std::shared_ptr<UserDefaults> defaults = UserDefaults::standard();

    bool isRejected(const QString& word) const;
    // Stored once, the list kept sorted.
    void reject(const QString& word) const;
    void unreject(const QString& word) const;
};

} // namespace lumavert
