#include "app/ui/Typography.h"

#include "base/HandOver.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace lumavert {
namespace {

const QString inter = QStringLiteral("Inter");
const QString interDisplay = QStringLiteral("Inter Display");
const QString notoSans = QStringLiteral("Noto Sans");
const QString notoMono = QStringLiteral("Noto Sans Mono");

const QStringList& fallbacks()
{
    static const QStringList list { notoSans, QStringLiteral("Noto Serif"),
        QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("Noto Sans Symbols2") };
    return list;
}

const QStringList& installedFamilies()
{
    static const QStringList families = QFontDatabase::families();
    return families;
}

} // namespace

void Typography::readFamiliesAhead()
{
    (void)runInPool([] { (void)installedFamilies(); });
}

void Typography::install()
{
    for (const QString& face : { inter, interDisplay, notoMono })
        QFont::insertSubstitutions(face, fallbacks());
    QGuiApplication::setFont(font(13, QFont::Normal));
}

QString Typography::family(double pixelSize, Design design, const QStringList& installed)
{
    // Inter has no rounded cut: the rounded tokens use Inter itself.
    QStringList wanted;
    if (design == Design::monospaced)
        wanted = { notoMono, QStringLiteral("DejaVu Sans Mono") };
    else if (pixelSize >= 20)
        wanted = { interDisplay, inter, notoSans };
    else
        wanted = { inter, notoSans };
    for (const QString& face : wanted) {
        if (installed.contains(face))
            return face;
    }
    return {};
}

QFont Typography::font(double pixelSize, QFont::Weight weight, Design design)
{
    QFont font;
    const QString face = family(pixelSize, design, installedFamilies());
    if (!face.isEmpty())
        font.setFamily(face);
    if (design == Design::monospaced)
        font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont Typography::sized(double pixelSize, int weight)
{
    return font(pixelSize, QFont::Weight(weight));
}

} // namespace lumavert
