#include "core/foundation/IntroExamples.h"

#include <QHash>
#include <QMap>

namespace lumavert::IntroExamples {
namespace {

using Segment = TranscriptDiff::Segment;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QList<Segment> spoken(const char* filler, const char* start, const char* wrong, const char* right)
{
    return { { u(filler), true }, { u(start), false }, { u(wrong), true }, { u(right), false } };
}

IntroExampleSet english()
{
    IntroExampleSet s;
    s.code = u("en");
    s.dictation
        = { spoken("um, so ", "can we move the call to ", "Friday… no, actually ", "Thursday?"),
              u("Can we move the call to Thursday?") };
    s.style = { u("Hi Maya,\nCould we move our call to Thursday?\nBest, Tom"),
        u("can we move the call to thursday? 🙏"), u("Possiamo spostare la chiamata a giovedì?"),
        u("Italiano") };
    s.dictionary = { u("Shivon"), u("Siobhan") };
    s.snippets = { u("my address"), u("Keizersgracht 123\n1015 CJ Amsterdam") };
    s.writingTools = { u("I just wanted to quickly reach out to let you know that the invoice has "
                         "been sent and should arrive at some point soon."),
        u("The invoice is on its way.") };
    s.meetings = { u("Budget approved. Launch moves to 3 November."),
        { u("Maya: send the updated deck"), u("Tom: book the venue") } };
    s.transcribe = { u("Hi everyone, a quick update from the school: parents' evening moves to "
                       "Thursday at half past six. See you there!"),
        u("Parents' evening: Thursday, 6:30.") };
    s.drafts = { u("Newsletter ideas: the new opening hours, the summer menu, a thank-you to our "
                   "volunteers.") };
    return s;
}

// Joiners in the Persian texts make the formatter disagree with itself on line widths.
// clang-format off
IntroExampleSet persian()
{
    IntroExampleSet s;
    s.code = u("fa");
    s.isRightToLeft = true;
    s.dictation = { spoken("اِم، خب ", "می‌شه تماس رو ببریم به ",
                        "جمعه… نه، در واقع ", "پنج‌شنبه؟"),
        u("می‌شه تماس رو ببریم به پنج‌شنبه؟") };
    s.style = { u("سلام مریم،\nامکانش هست تماسمان را به پنج‌شنبه منتقل کنیم؟\nبا احترام، "
                  "علی"),
        u("میشه تماس رو بندازیم پنج‌شنبه؟ 🙏"),
        u("Could we move the call to Thursday?"), u("English") };
    s.dictionary = { u("کوروژ"), u("کوروش") };
    s.snippets = { u("آدرسم"), u("خیابان ولیعصر، پلاک ۱۲۳\nتهران ۱۵۱۱۷") };
    s.writingTools = { u("فقط می‌خواستم خیلی سریع خبر بدهم که فاکتور ارسال شده و به‌زودی "
                         "به "
                         "دستتان می‌رسد."),
        u("فاکتور در راه است.") };
    s.meetings = { u("بودجه تأیید شد. رونمایی به ۳ نوامبر منتقل شد."),
        { u("مریم: ارسال نسخهٔ جدید ارائه"), u("علی: رزرو سالن") } };
    s.transcribe = { u("سلام به همه، خبر کوتاهی از مدرسه: جلسهٔ اولیا به پنج‌شنبه ساعت شش و "
                       "نیم "
                       "منتقل شد. منتظرتان هستیم!"),
        u("جلسهٔ اولیا: پنج‌شنبه، ۶:۳۰.") };
    s.drafts = { u("ایده‌های خبرنامه: ساعت‌های کاری جدید، منوی تابستانی، تشکر از "
                   "داوطلبان.") };
    return s;
}
// clang-format on

IntroExampleSet italian()
{
    IntroExampleSet s;
    s.code = u("it");
    s.dictation = { spoken("ehm, allora ", "possiamo spostare la chiamata a ", "venerdì… no, anzi ",
                        "giovedì?"),
        u("Possiamo spostare la chiamata a giovedì?") };
    s.style
        = { u("Ciao Giulia,\npotremmo spostare la nostra chiamata a giovedì?\nUn saluto, Marco"),
              u("possiamo spostare la chiamata a giovedì? 🙏"),
              u("Can we move the call to Thursday?"), u("English") };
    s.dictionary = { u("Kiara"), u("Chiara") };
    s.snippets = { u("il mio indirizzo"), u("Via Roma 12\n00184 Roma") };
    s.writingTools = { u("Volevo solo farti sapere velocemente che la fattura è stata inviata e "
                         "dovrebbe arrivare a breve."),
        u("La fattura è in arrivo.") };
    s.meetings = { u("Budget approvato. Il lancio si sposta al 3 novembre."),
        { u("Giulia: invia la presentazione aggiornata"), u("Marco: prenota la sala") } };
    s.transcribe = { u("Ciao a tutti, un breve aggiornamento dalla scuola: il colloquio con i "
                       "genitori si sposta a giovedì alle sei e mezza. Vi aspettiamo!"),
        u("Colloquio genitori: giovedì, 18:30.") };
    s.drafts
        = { u("Idee per la newsletter: i nuovi orari di apertura, il menù estivo, un grazie ai "
              "nostri volontari.") };
    return s;
}

IntroExampleSet dutch()
{
    IntroExampleSet s;
    s.code = u("nl");
    s.dictation = { spoken("eh, dus ", "kunnen we het gesprek verzetten naar ",
                        "vrijdag… nee, eigenlijk ", "donderdag?"),
        u("Kunnen we het gesprek verzetten naar donderdag?") };
    s.style
        = { u("Hoi Sanne,\nZouden we ons gesprek naar donderdag kunnen verzetten?\nGroet, Daan"),
              u("kunnen we het gesprek naar donderdag verzetten? 🙏"),
              u("Can we move the call to Thursday?"), u("English") };
    s.dictionary = { u("Sjoert"), u("Sjoerd") };
    s.snippets = { u("mijn adres"), u("Keizersgracht 123\n1015 CJ Amsterdam") };
    s.writingTools = { u("Ik wilde je even snel laten weten dat de factuur is verstuurd en "
                         "binnenkort zou moeten aankomen."),
        u("De factuur is onderweg.") };
    s.meetings = { u("Budget goedgekeurd. Lancering schuift naar 3 november."),
        { u("Sanne: stuurt de bijgewerkte presentatie"), u("Daan: boekt de locatie") } };
    s.transcribe = { u("Hallo allemaal, een korte update van school: de ouderavond verschuift naar "
                       "donderdag om half zeven. Tot dan!"),
        u("Ouderavond: donderdag, 18:30.") };
    s.drafts = { u("Ideeën voor de nieuwsbrief: de nieuwe openingstijden, het zomermenu, een "
                   "bedankje voor onze vrijwilligers.") };
    return s;
}

IntroExampleSet german()
{
    IntroExampleSet s;
    s.code = u("de");
    s.dictation = { spoken("ähm, also ", "können wir den Call auf ", "Freitag… nein, eigentlich ",
                        "Donnerstag verschieben?"),
        u("Können wir den Call auf Donnerstag verschieben?") };
    s.style = { u("Hallo Anna,\nkönnten wir unseren Termin auf Donnerstag verschieben?\nViele "
                  "Grüße, Jonas"),
        u("können wir den call auf donnerstag schieben? 🙏"), u("Can we move the call to Thursday?"),
        u("English") };
    s.dictionary = { u("Jörk"), u("Jörg") };
    s.snippets = { u("meine Adresse"), u("Torstraße 123\n10119 Berlin") };
    s.writingTools
        = { u("Ich wollte dir nur ganz kurz Bescheid geben, dass die Rechnung verschickt "
              "wurde und irgendwann bald ankommen sollte."),
              u("Die Rechnung ist unterwegs.") };
    s.meetings = { u("Budget genehmigt. Der Launch verschiebt sich auf den 3. November."),
        { u("Anna: schickt die aktualisierten Folien"), u("Jonas: bucht den Veranstaltungsort") } };
    s.transcribe = { u("Hallo zusammen, kurze Info von der Schule: Der Elternabend wird auf "
                       "Donnerstag um halb sieben verschoben. Bis dann!"),
        u("Elternabend: Donnerstag, 18:30.") };
    s.drafts = { u("Ideen für den Newsletter: die neuen Öffnungszeiten, die Sommerkarte, ein "
                   "Dankeschön an unsere Ehrenamtlichen.") };
    return s;
}

IntroExampleSet french()
{
    IntroExampleSet s;
    s.code = u("fr");
    s.dictation = { spoken("euh, donc ", "on peut décaler l'appel à ", "vendredi… non, en fait ",
                        "jeudi ?"),
        u("On peut décaler l'appel à jeudi ?") };
    s.style = { u("Bonjour Claire,\nSerait-il possible de décaler notre appel à jeudi ?\nBien à "
                  "vous, Julien"),
        u("on peut décaler l'appel à jeudi ? 🙏"), u("Can we move the call to Thursday?"),
        u("English") };
    s.dictionary = { u("Maxance"), u("Maxence") };
    s.snippets = { u("mon adresse"), u("12 rue de Rivoli\n75004 Paris") };
    s.writingTools = { u("Je voulais juste te dire rapidement que la facture a bien été envoyée et "
                         "qu'elle devrait arriver d'ici peu."),
        u("La facture est en route.") };
    s.meetings = { u("Budget validé. Le lancement passe au 3 novembre."),
        { u("Claire : envoie la présentation mise à jour"), u("Julien : réserve la salle") } };
    s.transcribe
        = { u("Bonjour à tous, petite info de l'école : la réunion parents-professeurs est "
              "déplacée à jeudi à 18 h 30. À bientôt !"),
              u("Réunion parents : jeudi, 18 h 30.") };
    s.drafts
        = { u("Idées pour la newsletter : les nouveaux horaires, le menu d'été, un merci à nos "
              "bénévoles.") };
    return s;
}

IntroExampleSet spanish()
{
    IntroExampleSet s;
    s.code = u("es");
    s.dictation
        = { spoken("eh, bueno ", "¿podemos mover la llamada al ", "viernes… no, mejor ", "jueves?"),
              u("¿Podemos mover la llamada al jueves?") };
    s.style = { u("Hola Lucía,\n¿podríamos mover nuestra llamada al jueves?\nUn saludo, Pablo"),
        u("¿movemos la llamada al jueves? 🙏"), u("Can we move the call to Thursday?"),
        u("English") };
    s.dictionary = { u("Jimena"), u("Ximena") };
    s.snippets = { u("mi dirección"), u("Calle Mayor 12\n28013 Madrid") };
    s.writingTools = { u("Solo quería avisarte rápidamente de que la factura ya se ha enviado y "
                         "debería llegar en algún momento pronto."),
        u("La factura está en camino.") };
    s.meetings = { u("Presupuesto aprobado. El lanzamiento pasa al 3 de noviembre."),
        { u("Lucía: envía la presentación actualizada"), u("Pablo: reserva el local") } };
    s.transcribe = { u("Hola a todos, un aviso rápido del colegio: la reunión de padres pasa al "
                       "jueves a las seis y media. ¡Os esperamos!"),
        u("Reunión de padres: jueves, 18:30.") };
    s.drafts
        = { u("Ideas para el boletín: el nuevo horario, el menú de verano, un agradecimiento a "
              "nuestros voluntarios.") };
    return s;
}

IntroExampleSet arabic()
{
    IntroExampleSet s;
    s.code = u("ar");
    s.isRightToLeft = true;
    s.dictation = { spoken("اممم، يعني ", "هل يمكننا نقل المكالمة إلى ", "الجمعة… لا، في الحقيقة ",
                        "الخميس؟"),
        u("هل يمكننا نقل المكالمة إلى الخميس؟") };
    s.style = { u("مرحبًا سارة،\nهل يمكننا نقل مكالمتنا إلى يوم الخميس؟\nمع التحية، عمر"),
        u("ممكن ننقل المكالمة للخميس؟ 🙏"), u("Can we move the call to Thursday?"), u("English") };
    s.dictionary = { u("يوسيف"), u("يوسف") };
    s.snippets = { u("عنواني"), u("شارع الرينبو ١٢\nعمّان ١١١٨١") };
    s.writingTools = { u("أردت فقط أن أخبرك بسرعة أن الفاتورة قد أُرسلت ويُفترض أن تصل في وقت ما "
                         "قريبًا."),
        u("الفاتورة في الطريق.") };
    s.meetings = { u("تمت الموافقة على الميزانية. تأجّل الإطلاق إلى ٣ نوفمبر."),
        { u("سارة: ترسل العرض المحدَّث"), u("عمر: يحجز القاعة") } };
    s.transcribe = { u("مرحبًا بالجميع، تحديث سريع من المدرسة: تم نقل اجتماع أولياء الأمور إلى يوم "
                       "الخميس الساعة السادسة والنصف. نراكم هناك!"),
        u("اجتماع أولياء الأمور: الخميس، ٦:٣٠.") };
    s.drafts = { u("أفكار للنشرة: ساعات العمل الجديدة، قائمة الصيف، شكر لمتطوعينا.") };
    return s;
}

const QHash<QString, IntroExampleSet>& table()
{
    static const QHash<QString, IntroExampleSet> sets = [] {
        QHash<QString, IntroExampleSet> t;
        for (IntroExampleSet s :
            { english(), persian(), italian(), dutch(), german(), french(), spanish(), arabic() })
            t.insert(s.code, s);
        return t;
    }();
    return sets;
}

} // namespace

const QStringList& supportedLanguages()
{
    static const QStringList codes { u("en"), u("fa"), u("it"), u("nl"), u("de"), u("fr"), u("es"),
        u("ar") };
    return codes;
}

QString pickLanguage(const QStringList& detectedCodes, const QStringList& preferredLanguages)
{
    // Ordered by code, so that among equal counts the first in text order wins.
    QMap<QString, int> counts;
    for (const QString& code : detectedCodes)
        if (supportedLanguages().contains(code))
            ++counts[code];
    if (!counts.isEmpty()) {
        QString best;
        int bestCount = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.value() > bestCount) {
                best = it.key();
                bestCount = it.value();
            }
        }
        return best;
    }
    for (const QString& preferred : preferredLanguages) {
        qsizetype cut = preferred.size();
        for (QChar separator : { QLatin1Char('-'), QLatin1Char('_') }) {
            const qsizetype at = preferred.indexOf(separator);
            if (at >= 0)
                cut = std::min(cut, at);
        }
        const QString base = preferred.left(cut);
        if (supportedLanguages().contains(base))
            return base;
    }
    return u("en");
}

const IntroExampleSet& set(const QString& code)
{
    const auto& sets = table();
    const auto it = sets.constFind(code);
    return it != sets.constEnd() ? *it : *sets.constFind(u("en"));
}

} // namespace lumavert::IntroExamples
