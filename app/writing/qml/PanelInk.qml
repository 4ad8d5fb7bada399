import QtQuick
import Lumavert.Ui

// The panel's colours by role: one ink times a role opacity, the accent, and the surfaces.
QtObject {
    readonly property color ink: Tokens.floatingInk(1.0)
    readonly property color accent: Tokens.primary
    readonly property color success: Tokens.success
    readonly property color warning: Tokens.warning
    // The neutral group colour pulled 3 % towards the accent.
    readonly property color group: Qt.tint(Tokens.group, Tokens.alpha(Tokens.primary, 0.03))
    readonly property color hover: Tokens.primaryContainer
    readonly property color onHover: Tokens.onPrimaryContainer

    function of(opacity) { return Tokens.floatingInk(opacity) }
}
