#include "core/meetings/NotesHeadings.h"

#include "core/meetings/Meeting.h"

#include <mutex>

namespace lumavert {
namespace {

std::mutex& detectorLock()
{
    static std::mutex lock;
    return lock;
}

NotesHeadings::Detector& installedDetector()
{
    static NotesHeadings::Detector detector;
    return detector;
}

NotesHeadings row(const char16_t* const (&texts)[8])
{
    return { QString::fromUtf16(texts[0]), QString::fromUtf16(texts[1]),
        QString::fromUtf16(texts[2]), QString::fromUtf16(texts[3]), QString::fromUtf16(texts[4]),
        QString::fromUtf16(texts[5]), QString::fromUtf16(texts[6]), QString::fromUtf16(texts[7]) };
}

} // namespace

NotesHeadings NotesHeadings::forLanguage(const std::optional<QString>& language)
{
    if (!language)
        return {};
    qsizetype end = language->size();
    for (QChar mark : { u'-', u'_' }) {
        const qsizetype at = language->indexOf(mark);
        if (at >= 0)
            end = std::min(end, at);
    }
    const QString base = language->left(end).toLower();
    // Persian keeps its zero-width non-joiners (U+200C) inside words.
    static const char16_t* const fa[8]
        = { u"خلاصه", u"نکته\u200cهای کلیدی", u"تصمیم\u200cها", u"پرسش\u200cهای باز",
              u"یادداشت\u200cهای من", u"قدم\u200cهای بعدی", u"گفت\u200cوگو", u"متن کامل" };
    static const char16_t* const ar[8] = { u"الملخص", u"النقاط الرئيسية", u"القرارات",
        u"أسئلة مفتوحة", u"ملاحظاتي", u"الخطوات التالية", u"النقاش", u"النص الكامل" };
    static const char16_t* const de[8]
        = { u"Zusammenfassung", u"Wichtige Punkte", u"Entscheidungen", u"Offene Fragen",
              u"Meine Notizen", u"Nächste Schritte", u"Diskussion", u"Transkript" };
    static const char16_t* const fr[8]
        = { u"Résumé", u"Points clés", u"Décisions", u"Questions ouvertes", u"Mes notes",
              u"Prochaines étapes", u"Discussion", u"Transcription" };
    static const char16_t* const es[8] = { u"Resumen", u"Puntos clave", u"Decisiones",
        u"Preguntas abiertas", u"Mis notas", u"Próximos pasos", u"Debate", u"Transcripción" };
    static const char16_t* const tr[8] = { u"Özet", u"Önemli noktalar", u"Kararlar",
        u"Açık sorular", u"Notlarım", u"Sonraki adımlar", u"Tartışma", u"Transkript" };
    static const char16_t* const ru[8] = { u"Кратко", u"Ключевые моменты", u"Решения",
        u"Открытые вопросы", u"Мои заметки", u"Следующие шаги", u"Обсуждение", u"Расшифровка" };
    if (base == u"fa")
        return row(fa);
    if (base == u"ar")
        return row(ar);
    if (base == u"de")
        return row(de);
    if (base == u"fr")
        return row(fr);
    if (base == u"es")
        return row(es);
    if (base == u"tr")
        return row(tr);
    if (base == u"ru")
        return row(ru);
    return {};
}

NotesHeadings NotesHeadings::forMeeting(const Meeting& meeting)
{
    if (meeting.notesLanguage && !meeting.notesLanguage->isEmpty())
        return forLanguage(meeting.notesLanguage);
    Detector detector;
    {
        std::lock_guard lock(detectorLock());
        detector = installedDetector();
    }
    if (!detector)
        return {};
    QStringList parts { meeting.summary };
    parts += meeting.keyPoints.value_or(QStringList {});
    const std::optional<QString> detected = detector(parts.join(u' '));
    return detected ? forLanguage(detected) : NotesHeadings {};
}

void NotesHeadings::setLanguageDetector(Detector detector)
{
    std::lock_guard lock(detectorLock());
    installedDetector() = std::move(detector);
}

} // namespace lumavert
