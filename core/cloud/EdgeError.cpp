#include "core/cloud/EdgeError.h"

namespace lumavert {

QString EdgeError::message() const
{
    switch (m_case) {
    case Case::server:
        if (m_status == 429)
            return QStringLiteral("Lumavert is busy. Try again in a moment.");
        return QStringLiteral("Lumavert's servers didn't answer properly. Try again.");
    case Case::signedOut:
        return QStringLiteral("You're signed out of Lumavert. Sign in again in Settings.");
    case Case::accountDeleted:
        return QStringLiteral("This Lumavert account was deleted, so you're signed out.");
    case Case::offline:
        return QStringLiteral("You look offline. Try again when you're connected.");
    }
    return {};
}

QString EdgeError::caseName() const
{
    switch (m_case) {
    case Case::server:
        return QStringLiteral("server(%1)").arg(m_status);
    case Case::signedOut:
        return QStringLiteral("signedOut");
    case Case::accountDeleted:
        return QStringLiteral("accountDeleted");
    case Case::offline:
        return QStringLiteral("offline");
    }
    return {};
}

} // namespace lumavert
