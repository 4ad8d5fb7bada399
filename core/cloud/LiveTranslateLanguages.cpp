#include "core/cloud/LiveTranslateLanguages.h"

#include <QStringList>

namespace lumavert::LiveTranslateLanguages {

const QSet<QString>& supported()
{
    static const QSet<QString> codes = [] {
        const QStringList list = QStringLiteral(
            "af ak sq am ar hy az eu be bn my bg ca zh-Hans zh-Hant hr cs da nl en et fil fi fr gl "
            "ka de el gu ha he hi hu is id it ja jv kn kk km rw ko lo lv lt mk ms ml mr mn ne no "
            "nb "
            "fa pl pt-BR pt-PT pa ro ru sr sd si sk sl es su sw sv ta te th tr uk ur uz vi zu")
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    }();
    return codes;
}

std::optional<QString> code(const QString& tag)
{
    const QStringList pieces = tag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString language = pieces.at(0).toLower();
    const QString region = pieces.size() > 1 ? pieces.at(1).toUpper() : QString();
    if (language == QLatin1String("zh")) {
        static const QStringList traditional { QStringLiteral("TW"), QStringLiteral("HK"),
            QStringLiteral("MO"), QStringLiteral("HANT") };
        return traditional.contains(region) ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    }
    if (language == QLatin1String("pt"))
        return region == QLatin1String("PT") ? QStringLiteral("pt-PT") : QStringLiteral("pt-BR");
    if (language == QLatin1String("tl"))
        return QStringLiteral("fil");
    if (language == QLatin1String("iw"))
        return QStringLiteral("he");
    if (supported().contains(language))
        return language;
    return std::nullopt;
}

} // namespace lumavert::LiveTranslateLanguages
