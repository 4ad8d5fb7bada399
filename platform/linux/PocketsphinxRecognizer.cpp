#include "platform/linux/PocketsphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

#include <algorithm>

namespace lumavert {

#define LUMAVERT_POCKETSPHINX_FUNCTIONS(X)                                                         \
    X(cmd_ln_init)                                                                                 \
    X(cmd_ln_free_r)                                                                               \
    X(ps_args)                                                                                     \
    X(ps_init)                                                                                     \
    X(ps_free)                                                                                     \
    X(ps_start_utt)                                                                                \
    X(ps_process_raw)                                                                              \
    X(ps_end_utt)                                                                                  \
    X(ps_get_hyp)

struct PocketsphinxRecognizer::Api
{
    LUMAVERT_POCKETSPHINX_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

namespace {

bool resolve(LazyLibrary& library, PocketsphinxRecognizer::Api& api)
{
    bool complete = true;
    LUMAVERT_POCKETSPHINX_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
    return complete;
}

// A tenth of a second: short enough that a cancel is seen at once.
constexpr std::size_t kChunk = OnDeviceRecognizer::sampleRate / 10;

struct ConfigDeleter
{
    const PocketsphinxRecognizer::Api* api;
    void operator()(cmd_ln_t* config) const { api->cmd_ln_free_r(config); }
};
struct DecoderDeleter
{
    const PocketsphinxRecognizer::Api* api;
    void operator()(ps_decoder_t* decoder) const { api->ps_free(decoder); }
};

// "en-us" → "en_US".
QString localeOf(const QString& folder)
{
    const QStringList parts = folder.split(QLatin1Char('-'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return {};
    return parts[0].toLower() + QLatin1Char('_') + parts[1].toUpper();
}

} // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(QString modelRoot, const char* library)
    : m_root(std::move(modelRoot))
    , m_library({ library ? library : LUMAVERT_POCKETSPHINX_LIBRARY })
{
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() = default;

const PocketsphinxRecognizer::Api* PocketsphinxRecognizer::api()
{
    std::call_once(m_resolved, [this] {
        auto api = std::make_unique<Api>();
        if (resolve(m_library, *api))
            m_api = std::move(api);
    });
    return m_api.get();
}

std::vector<PocketsphinxRecognizer::Model> PocketsphinxRecognizer::models() const
{
    std::vector<Model> found;
    const QDir root(m_root);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString locale = localeOf(name);
        if (locale.isEmpty())
            continue;
        const QDir folder(root.filePath(name));
        Model model { locale, folder.filePath(name),
            folder.filePath(name + QStringLiteral(".lm.bin")),
            folder.filePath(QStringLiteral("cmudict-") + name + QStringLiteral(".dict")) };
        if (QFileInfo(model.acoustic).isDir() && QFileInfo(model.language).isFile()
            && QFileInfo(model.dictionary).isFile())
            found.push_back(model);
    }
    return found;
}

QStringList PocketsphinxRecognizer::supportedLocales()
{
    QStringList locales;
    const auto all = models();
    if (all.empty() || !api())
        return locales;
    for (const Model& model : all)
        locales.append(model.locale);
    return locales;
}

std::optional<QString> PocketsphinxRecognizer::supportedLocale(const QString& identifier)
{
    const QString wanted
        = identifier.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('-'), QLatin1Char('_'));
    const auto all = models();
    if (all.empty() || !api())
        return std::nullopt;
    for (const Model& model : all) {
        if (model.locale.compare(wanted, Qt::CaseInsensitive) == 0)
            return model.locale;
    }
    return std::nullopt;
}

tl::expected<QStringList, QString> PocketsphinxRecognizer::recognize(
    const QString& locale, std::span<const qint16> samples, const CancelToken& cancel)
{
    const auto all = models();
    const auto model = std::find_if(
        all.begin(), all.end(), [&](const Model& candidate) { return candidate.locale == locale; });
    const Api* ps = model == all.end() ? nullptr : api();
    if (!ps)
        return tl::unexpected(
            QStringLiteral("no speech model for ") + locale + QStringLiteral(" is installed"));
    const QByteArray acoustic = QFile::encodeName(model->acoustic);
    const QByteArray language = QFile::encodeName(model->language);
    const QByteArray dictionary = QFile::encodeName(model->dictionary);
    // The decoder's own chatter would fill the user's journal with every frame it scores.
    std::unique_ptr<cmd_ln_t, ConfigDeleter> config(
        ps->cmd_ln_init(nullptr, ps->ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
            language.constData(), "-dict", dictionary.constData(), "-logfn", "/dev/null", nullptr),
        ConfigDeleter { ps });
    if (!config)
        return tl::unexpected(QStringLiteral("the speech model's settings were refused"));
    std::unique_ptr<ps_decoder_t, DecoderDeleter> decoder(
        ps->ps_init(config.get()), DecoderDeleter { ps });
    if (!decoder)
        return tl::unexpected(QStringLiteral("the speech model could not be loaded"));
    if (ps->ps_start_utt(decoder.get()) < 0)
        return tl::unexpected(QStringLiteral("the decoder did not start"));
    for (std::size_t offset = 0; offset < samples.size(); offset += kChunk) {
        if (cancel.isCancelled()) {
            ps->ps_end_utt(decoder.get());
            return tl::unexpected(QStringLiteral("cancelled"));
        }
        const std::size_t count = std::min(kChunk, samples.size() - offset);
        if (ps->ps_process_raw(decoder.get(), samples.data() + offset, count, FALSE, FALSE) < 0) {
            ps->ps_end_utt(decoder.get());
            return tl::unexpected(QStringLiteral("the decoder refused the audio"));
        }
    }
    if (ps->ps_end_utt(decoder.get()) < 0)
        return tl::unexpected(QStringLiteral("the decoder did not finish"));
    QStringList texts;
    if (const char* hypothesis = ps->ps_get_hyp(decoder.get(), nullptr); hypothesis && *hypothesis)
        texts.append(QString::fromUtf8(hypothesis));
    return texts;
}

} // namespace lumavert
