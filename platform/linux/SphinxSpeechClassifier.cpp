#include "platform/linux/SphinxSpeechClassifier.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>
// yin.h hides the brace that opens its C linkage behind "#if 0" and closes it all the same.
// clang-format off
extern "C" {
#include <sphinxbase/yin.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumavert {

#define LUMAVERT_SPHINX_FRONT_END_FUNCTIONS(X)                                                     \
    X(cmd_ln_init)                                                                                 \
    X(cmd_ln_free_r)                                                                               \
    X(err_set_logfp)                                                                               \
    X(fe_get_args)                                                                                 \
    X(fe_init_auto_r)                                                                              \
    X(fe_free)                                                                                     \
    X(fe_start_utt)                                                                                \
    X(fe_get_output_size)                                                                          \
    X(fe_process_frames)                                                                           \
    X(fe_get_vad_state)                                                                            \
    X(yin_init)                                                                                    \
    X(yin_free)                                                                                    \
    X(yin_start)                                                                                   \
    X(yin_write)                                                                                   \
    X(yin_read)

struct SphinxSpeechClassifier::Api
{
    LUMAVERT_SPHINX_FRONT_END_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

namespace {

bool resolve(LazyLibrary& library, SphinxSpeechClassifier::Api& api)
{
    bool complete = true;
    LUMAVERT_SPHINX_FRONT_END_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
    return complete;
}

// A tenth of a second is ten frames of 10 ms; the pitch tracker reads 25 ms at each.
constexpr std::size_t kHop = 160;
constexpr int kPitchFrame = 400;
// 0.975 s windows, half overlapping.
constexpr std::size_t kWindow = 15600;
constexpr std::size_t kWindowHop = kWindow / 2;
// A voice's pitch: 60 to 500 Hz, as periods in samples.
constexpr int kShortestPeriod = 32;
constexpr int kLongestPeriod = 267;
// Pitch is compared with the one 50 ms before: a voice's glide moves it by 3 % to 15 %. The
// tracker's whole-sample periods wobble by up to two samples on a held low note, by one on a high
// one, so a move must also be two samples or more.
constexpr std::size_t kGlideSpan = 5;
constexpr int kSmallestMove = 2;
const double kSmallestGlide = std::log(1.03);
const double kLargestGlide = std::log(1.15);
// Gliding frames that make a window sure: some 15 % of it.
constexpr double kSureGlides = 15;

struct Frame
{
    bool active = false;
    // 0 when unvoiced.
    int period = 0;
};

struct ConfigDeleter
{
    const SphinxSpeechClassifier::Api* api;
    void operator()(cmd_ln_t* config) const { api->cmd_ln_free_r(config); }
};
struct FrontEndDeleter
{
    const SphinxSpeechClassifier::Api* api;
    void operator()(fe_t* fe) const { api->fe_free(fe); }
};
struct PitchDeleter
{
    const SphinxSpeechClassifier::Api* api;
    void operator()(yin_t* yin) const { api->yin_free(yin); }
};

bool glides(const Frame& earlier, const Frame& now)
{
    if (!now.active || !now.period || !earlier.period)
        return false;
    const double glide = std::abs(std::log(double(now.period) / double(earlier.period)));
    return std::abs(now.period - earlier.period) >= kSmallestMove && glide >= kSmallestGlide
        && glide < kLargestGlide;
}

} // namespace

SphinxSpeechClassifier::SphinxSpeechClassifier(const char* library)
    : m_library({ library ? library : LUMAVERT_POCKETSPHINX_LIBRARY })
{
}

SphinxSpeechClassifier::~SphinxSpeechClassifier() = default;

const SphinxSpeechClassifier::Api* SphinxSpeechClassifier::api() const
{
    std::call_once(m_resolved, [this] {
        auto api = std::make_unique<Api>();
        if (!resolve(m_library, *api))
            return;
        // The front end logs its whole configuration at every start.
        api->err_set_logfp(nullptr);
        m_api = std::move(api);
    });
    return m_api.get();
}

std::optional<std::vector<std::optional<double>>> SphinxSpeechClassifier::speechWindows(
    std::span<const qint16> samples) const
{
    const Api* sphinx = api();
    if (!sphinx)
        return std::nullopt;
    std::unique_ptr<cmd_ln_t, ConfigDeleter> config(
        sphinx->cmd_ln_init(nullptr, sphinx->fe_get_args(), TRUE, "-samprate", "16000",
            "-remove_silence", "yes", nullptr),
        ConfigDeleter { sphinx });
    if (!config)
        return std::nullopt;
    std::unique_ptr<fe_t, FrontEndDeleter> fe(
        sphinx->fe_init_auto_r(config.get()), FrontEndDeleter { sphinx });
    std::unique_ptr<yin_t, PitchDeleter> yin(
        sphinx->yin_init(kPitchFrame, 0.1F, 0.2F, 2), PitchDeleter { sphinx });
    if (!fe || !yin || sphinx->fe_start_utt(fe.get()) < 0)
        return std::nullopt;
    sphinx->yin_start(yin.get());

    // Room for the speech the detector holds back before it decides, given at once.
    constexpr int kRows = 128;
    const auto columns = std::size_t(std::max(1, sphinx->fe_get_output_size(fe.get())));
    std::vector<mfcc_t> cepstra(kRows * columns);
    std::vector<mfcc_t*> rows(kRows);
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = cepstra.data() + row * columns;

    std::vector<Frame> frames;
    for (std::size_t at = 0; at + kPitchFrame <= samples.size(); at += kHop) {
        const int16* input = samples.data() + at;
        std::size_t left = kHop;
        while (left > 0) {
            int32 produced = kRows;
            const std::size_t before = left;
            if (sphinx->fe_process_frames(fe.get(), &input, &left, rows.data(), &produced, nullptr)
                    < 0
                || left == before)
                return std::nullopt;
        }
        Frame frame;
        frame.active = sphinx->fe_get_vad_state(fe.get()) != 0;
        sphinx->yin_write(yin.get(), samples.data() + at);
        uint16 period = 0;
        uint16 distance = 0;
        // The distance is one minus the probability of voicing, scaled by 32768.
        if (sphinx->yin_read(yin.get(), &period, &distance) && distance < 32768 * 3 / 10
            && period >= kShortestPeriod && period <= kLongestPeriod)
            frame.period = period;
        frames.push_back(frame);
    }

    std::vector<std::optional<double>> windows;
    if (frames.empty())
        return windows;
    for (std::size_t start = 0;; start += kWindowHop) {
        const std::size_t first = start / kHop;
        const std::size_t end = std::min(frames.size(), (start + kWindow) / kHop);
        int gliding = 0;
        for (std::size_t i = first + kGlideSpan; i < end; ++i)
            gliding += glides(frames[i - kGlideSpan], frames[i]) ? 1 : 0;
        windows.emplace_back(std::min(1.0, gliding / kSureGlides));
        if (end == frames.size())
            break;
    }
    return windows;
}

} // namespace lumavert
