#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// The named fonts: Inter (Inter Display from 20 px), Noto Sans Mono, and Noto's faces as
// fallbacks for emoji and other scripts. A face that is not installed falls back; never fails.
class Typography : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(QFont statNumber READ statNumber CONSTANT)
    Q_PROPERTY(QFont sheetTitle READ sheetTitle CONSTANT)
    Q_PROPERTY(QFont cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(QFont bodyStrong READ bodyStrong CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(QFont callout READ callout CONSTANT)
    Q_PROPERTY(QFont panelText READ panelText CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont captionMedium READ captionMedium CONSTANT)
    Q_PROPERTY(QFont smallNumber READ smallNumber CONSTANT)
    Q_PROPERTY(QFont mono READ mono CONSTANT)
    Q_PROPERTY(QFont keycapLabel READ keycapLabel CONSTANT)
public:
    enum class Design { standard, rounded, monospaced };

    using QObject::QObject;

    // Sets the application font and the fallback chain; call once after the application exists.
    static void install();
    // Reads the installed families on a pool thread, so that the first window's text does not
    // wait for the system's font list.
    static void readFamiliesAhead();
    // The family for a size and design among the installed families; empty means the default.
    static QString family(double pixelSize, Design design, const QStringList& installed);
    static QFont font(double pixelSize, QFont::Weight weight, Design design = Design::standard);
    Q_INVOKABLE static QFont sized(double pixelSize, int weight);

    QFont pageTitle() const { return font(28, QFont::Bold); }
    QFont statNumber() const { return font(26, QFont::DemiBold, Design::rounded); }
    QFont sheetTitle() const { return font(17, QFont::DemiBold); }
    QFont cardTitle() const { return font(16, QFont::DemiBold); }
    QFont bodyStrong() const { return font(14, QFont::DemiBold); }
    QFont body() const { return font(14, QFont::Normal); }
    QFont sectionLabel() const { return font(13, QFont::DemiBold); }
    QFont callout() const { return font(13, QFont::Normal); }
    QFont panelText() const { return font(13, QFont::Normal); }
    QFont caption() const { return font(12, QFont::Normal); }
    QFont captionMedium() const { return font(12, QFont::Medium); }
    QFont smallNumber() const { return font(12, QFont::Medium, Design::rounded); }
    QFont mono() const { return font(12, QFont::Normal, Design::monospaced); }
    QFont keycapLabel() const { return font(11, QFont::DemiBold, Design::rounded); }
};

} // namespace lumavert
