#pragma once

#include "app/ui/DesignTokens.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumavert {

class LumavertThemeStore;

// The colour tokens for views, resolved for the store's appearance and the runtime palette; they
// announce a change whenever the theme is applied or the appearance flips. Views read them
// through the Tokens singleton of qml/Tokens.qml, whose functions make a binding that calls them
// follow a change too (a call of an invokable alone is never evaluated again).
class Tokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TokenValues)
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor inkOnPrimary READ inkOnPrimary NOTIFY changed)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor group READ group NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor ink2 READ ink2 NOTIFY changed)
    Q_PROPERTY(QColor ink3 READ ink3 NOTIFY changed)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
    Q_PROPERTY(QColor selection READ selection NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)
    Q_PROPERTY(QVariantList aiColors READ aiColors NOTIFY changed)
    Q_PROPERTY(bool aiIsNeutral READ aiIsNeutral NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    // Counts the changes: read by the functions views call, so their bindings follow.
    Q_PROPERTY(qint64 changes READ changes NOTIFY changed)
public:
    explicit Tokens(LumavertThemeStore& store);
    static Tokens* create(QQmlEngine*, QJSEngine*);

    bool dark() const;
    QColor token(DesignTokens::Token token) const;

    QColor primary() const { return token(DesignTokens::Token::primary); }
    QColor primaryContainer() const { return token(DesignTokens::Token::primaryContainer); }
    QColor onPrimaryContainer() const { return token(DesignTokens::Token::onPrimaryContainer); }
    QColor accent() const { return token(DesignTokens::Token::accent); }
    QColor inkOnPrimary() const { return token(DesignTokens::Token::inkOnPrimary); }
    QColor canvas() const { return token(DesignTokens::Token::canvas); }
    QColor surface() const { return token(DesignTokens::Token::surface); }
    QColor group() const { return token(DesignTokens::Token::group); }
    QColor ink() const { return token(DesignTokens::Token::ink); }
    QColor ink2() const { return token(DesignTokens::Token::ink2); }
    QColor ink3() const { return token(DesignTokens::Token::ink3); }
    QColor hairline() const { return token(DesignTokens::Token::hairline); }
    QColor selection() const { return token(DesignTokens::Token::selection); }
    QColor success() const { return token(DesignTokens::Token::success); }
    QColor warning() const { return token(DesignTokens::Token::warning); }
    QColor danger() const { return token(DesignTokens::Token::danger); }
    QColor labelColor() const;
    QVariantList aiColors() const;
    bool aiIsNeutral() const;
    qint64 changes() const { return m_changes; }

    // A token by name for a given appearance, for a panel drawn unlike its window.
    Q_INVOKABLE QColor named(const QString& name, bool dark) const;
    // The token at an opacity.
    Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;
    Q_INVOKABLE QColor levelFill(int level) const;
    Q_INVOKABLE QColor aiColor(double position, double opacity) const;
    Q_INVOKABLE QColor floatingInk(double opacity) const;
    Q_INVOKABLE QColor accentFill(const QString& pillStyle) const;
    // A palette's own role, for swatches that show palettes other than the current one.
    Q_INVOKABLE QColor paletteRole(const QString& palette, const QString& role, bool dark) const;

signals:
    void changed();

private:
    LumavertThemeStore& m_store;
    qint64 m_changes = 0;
};

} // namespace lumavert
