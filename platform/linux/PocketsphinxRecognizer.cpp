#include "platform/linux/PocketsphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

#include <algorithm>

namespace lumavert {
namespace {

// A tenth of a second: short enough that a cancel is seen at once.
constexpr std::size_t kChunk = OnDeviceRecognizer::sampleRate / 10;

struct ConfigDeleter
{
    void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};
struct DecoderDeleter
{
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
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

PocketsphinxRecognizer::PocketsphinxRecognizer(QString modelRoot)
    : m_root(std::move(modelRoot))
{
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
    for (const Model& model : models())
        locales.append(model.locale);
    return locales;
}

std::optional<QString> PocketsphinxRecognizer::supportedLocale(const QString& identifier)
{
    const QString wanted
        = identifier.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const Model& model : models()) {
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
    if (model == all.end())
        return tl::unexpected(
            QStringLiteral("no speech model for ") + locale + QStringLiteral(" is installed"));
    const QByteArray acoustic = QFile::encodeName(model->acoustic);
    const QByteArray language = QFile::encodeName(model->language);
    const QByteArray dictionary = QFile::encodeName(model->dictionary);
    // The decoder's own chatter would fill the user's journal with every frame it scores.
    std::unique_ptr<cmd_ln_t, ConfigDeleter> config(
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
            language.constData(), "-dict", dictionary.constData(), "-logfn", "/dev/null", nullptr));
    if (!config)
        return tl::unexpected(QStringLiteral("the speech model's settings were refused"));
    std::unique_ptr<ps_decoder_t, DecoderDeleter> decoder(ps_init(config.get()));
    if (!decoder)
        return tl::unexpected(QStringLiteral("the speech model could not be loaded"));
    if (ps_start_utt(decoder.get()) < 0)
        return tl::unexpected(QStringLiteral("the decoder did not start"));
    for (std::size_t offset = 0; offset < samples.size(); offset += kChunk) {
        if (cancel.isCancelled()) {
            ps_end_utt(decoder.get());
            return tl::unexpected(QStringLiteral("cancelled"));
        }
        const std::size_t count = std::min(kChunk, samples.size() - offset);
        if (ps_process_raw(decoder.get(), samples.data() + offset, count, FALSE, FALSE) < 0) {
            ps_end_utt(decoder.get());
            return tl::unexpected(QStringLiteral("the decoder refused the audio"));
        }
    }
    if (ps_end_utt(decoder.get()) < 0)
        return tl::unexpected(QStringLiteral("the decoder did not finish"));
    QStringList texts;
    if (const char* hypothesis = ps_get_hyp(decoder.get(), nullptr); hypothesis && *hypothesis)
        texts.append(QString::fromUtf8(hypothesis));
    return texts;
}

} // namespace lumavert
