pragma Singleton
import QtQuick
import Lumavert.Ui

// The colour tokens as views read them. Each function reads `changes` first: a binding that
// calls it is evaluated again when the theme changes, so a panel open at the switch follows it.
QtObject {
    readonly property color primary: TokenValues.primary
    readonly property color primaryContainer: TokenValues.primaryContainer
    readonly property color onPrimaryContainer: TokenValues.onPrimaryContainer
    readonly property color accent: TokenValues.accent
    readonly property color inkOnPrimary: TokenValues.inkOnPrimary
    readonly property color canvas: TokenValues.canvas
    readonly property color surface: TokenValues.surface
    readonly property color group: TokenValues.group
    readonly property color ink: TokenValues.ink
    readonly property color ink2: TokenValues.ink2
    readonly property color ink3: TokenValues.ink3
    readonly property color hairline: TokenValues.hairline
    readonly property color selection: TokenValues.selection
    readonly property color success: TokenValues.success
    readonly property color warning: TokenValues.warning
    readonly property color danger: TokenValues.danger
    readonly property color labelColor: TokenValues.labelColor
    readonly property var aiColors: TokenValues.aiColors
    readonly property bool aiIsNeutral: TokenValues.aiIsNeutral
    readonly property bool dark: TokenValues.dark

    // A token by name for a given appearance, for a panel drawn unlike its window.
    function named(name: string, dark: bool): color {
        return TokenValues.changes, TokenValues.named(name, dark)
    }
    // The colour at an opacity.
    function alpha(color: color, opacity: real): color {
        return TokenValues.alpha(color, opacity)
    }
    function levelFill(level: int): color {
        return TokenValues.changes, TokenValues.levelFill(level)
    }
    function aiColor(position: real, opacity: real): color {
        return TokenValues.changes, TokenValues.aiColor(position, opacity)
    }
    function floatingInk(opacity: real): color {
        return TokenValues.changes, TokenValues.floatingInk(opacity)
    }
    function accentFill(pillStyle: string): color {
        return TokenValues.changes, TokenValues.accentFill(pillStyle)
    }
    // A palette's own role, for swatches that show palettes other than the current one.
    function paletteRole(palette: string, role: string, dark: bool): color {
        return TokenValues.changes, TokenValues.paletteRole(palette, role, dark)
    }
}
