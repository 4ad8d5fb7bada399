#include "platform/linux/Cld2LanguageIdentifier.h"

// CLD2's public header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>

#include <QHash>

#include <algorithm>
#include <type_traits>

namespace lumavert {

// CLD2's interface is C++, so its functions are found by their mangled names; the types are the
// header's own, and the checks below fail the build if the header ever declares them otherwise.
struct Cld2LanguageIdentifier::Api
{
    using Summary = CLD2::Language (*)(const char*, int, bool, const CLD2::CLDHints*, int,
        CLD2::Language*, int*, double*, CLD2::ResultChunkVector*, int*, bool*);
    using Code = const char* (*)(CLD2::Language);
    Summary detectLanguageSummary = nullptr;
    Code languageCode = nullptr;
};

namespace {

static_assert(std::is_same_v<decltype(static_cast<Cld2LanguageIdentifier::Api::Summary>(
                                 &CLD2::ExtDetectLanguageSummary)),
    Cld2LanguageIdentifier::Api::Summary>);
static_assert(std::is_same_v<decltype(&CLD2::LanguageCode), Cld2LanguageIdentifier::Api::Code>);

constexpr const char* kDetectLanguageSummary
    = "_ZN4CLD224ExtDetectLanguageSummaryEPKcibPKNS_8CLDHintsEiPNS_8LanguageEPiPdPSt6vectorINS_"
      "11ResultChunkESaISA_EES7_Pb";
constexpr const char* kLanguageCode = "_ZN4CLD212LanguageCodeENS_8LanguageE";

struct Detection
{
    CLD2::Language languages[3];
    int percents[3] = { 0, 0, 0 };
    double scores[3] = { 0, 0, 0 };
    bool reliable = false;
};

Detection detect(const Cld2LanguageIdentifier::Api& api, const QByteArray& utf8, int flags)
{
    Detection detection;
    int textBytes = 0;
    api.detectLanguageSummary(utf8.constData(), int(utf8.size()), true, nullptr, flags,
        detection.languages, detection.percents, detection.scores, nullptr, &textBytes,
        &detection.reliable);
    return detection;
}

} // namespace

Cld2LanguageIdentifier::Cld2LanguageIdentifier(const char* library)
    : m_library({ library ? library : LUMAVERT_CLD2_LIBRARY })
{
}

Cld2LanguageIdentifier::~Cld2LanguageIdentifier() = default;

const Cld2LanguageIdentifier::Api* Cld2LanguageIdentifier::api() const
{
    std::call_once(m_resolved, [this] {
        auto api = std::make_unique<Api>();
        api->detectLanguageSummary
            = reinterpret_cast<Api::Summary>(m_library.symbol(kDetectLanguageSummary));
        api->languageCode = reinterpret_cast<Api::Code>(m_library.symbol(kLanguageCode));
        if (api->detectLanguageSummary && api->languageCode)
            m_api = std::move(api);
    });
    return m_api.get();
}

QString Cld2LanguageIdentifier::normalizedCode(const QString& cld2Code)
{
    static const QHash<QString, QString> renamed {
        { QStringLiteral("iw"), QStringLiteral("he") },
        { QStringLiteral("no"), QStringLiteral("nb") },
        { QStringLiteral("jw"), QStringLiteral("jv") },
        { QStringLiteral("in"), QStringLiteral("id") },
        { QStringLiteral("ji"), QStringLiteral("yi") },
        { QStringLiteral("mo"), QStringLiteral("ro") },
    };
    const QString base = cld2Code.section(QLatin1Char('-'), 0, 0).toLower();
    if (base.isEmpty() || base == QLatin1String("un") || base == QLatin1String("xxx")
        || base == QLatin1String("xx") || base.startsWith(QLatin1String("zz")))
        return {};
    return renamed.value(base, base);
}

std::vector<LanguageIdentifier::Hypothesis> Cld2LanguageIdentifier::hypotheses(
    const QString& text, int maximum) const
{
    if (maximum <= 0 || text.trimmed().isEmpty())
        return {};
    const Api* cld2 = api();
    if (!cld2)
        return {};
    const QByteArray utf8 = text.toUtf8();
    Detection detection = detect(*cld2, utf8, 0);
    double weight = 1.0;
    if (!detection.reliable) {
        // Short texts get no answer without best effort; such a guess is a weak one.
        detection = detect(*cld2, utf8, CLD2::kCLDFlagBestEffort);
        weight = 0.5;
    }

    std::vector<Hypothesis> result;
    for (int i = 0; i < 3; ++i) {
        const QString code
            = normalizedCode(QString::fromLatin1(cld2->languageCode(detection.languages[i])));
        if (code.isEmpty() || detection.percents[i] <= 0)
            continue;
        const double probability = weight * std::clamp(detection.percents[i] / 100.0, 0.0, 1.0);
        const auto same = std::find_if(result.begin(), result.end(),
            [&](const Hypothesis& hypothesis) { return hypothesis.language == code; });
        if (same != result.end())
            same->probability = std::min(1.0, same->probability + probability);
        else
            result.push_back({ code, probability });
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Hypothesis& a, const Hypothesis& b) { return a.probability > b.probability; });
    if (result.size() > size_t(maximum))
        result.resize(size_t(maximum));
    return result;
}

} // namespace lumavert
