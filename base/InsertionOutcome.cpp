#include "base/InsertionOutcome.h"

namespace lumavert {

QString caseName(InsertionOutcome outcome)
{
    switch (outcome) {
    case InsertionOutcome::inserted:
        return QStringLiteral("inserted");
    case InsertionOutcome::frontmostChanged:
        return QStringLiteral("frontmostChanged");
    case InsertionOutcome::fellBackToClipboard:
        return QStringLiteral("fellBackToClipboard");
    case InsertionOutcome::blockedSecureField:
        return QStringLiteral("blockedSecureField");
    }
    return {};
}

} // namespace lumavert
