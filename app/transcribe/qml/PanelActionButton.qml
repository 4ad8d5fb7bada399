import QtQuick
import Lumavert.Ui

// The look of the panel's footer actions: a title with a symbol or an application's icon, filled
// with the accent when prominent, on the group surface with a faint rim otherwise.
Item {
    id: action

    property string title
    property string symbol
    // An image source of an application's icon; drawn in place of the symbol.
    property string icon
    property bool prominent: false
    property string tip
    signal clicked()

    readonly property color ink: prominent ? Tokens.inkOnPrimary : Tokens.floatingInk(1.0)
    readonly property string appIconScheme: "image://lumavert-appicon/"
    // An application without an icon on this desktop shows the symbol, asked before loading so
    // that the image loader has nothing to warn about.
    readonly property bool iconFound: icon !== "" && (!icon.startsWith(appIconScheme)
        || AppIconLookup.has(icon.substring(appIconScheme.length)))

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (enabled) clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: action.prominent ? Tokens.primary : Tokens.group
        border.width: 1
        border.color: action.prominent ? "transparent" : Tokens.floatingInk(0.16)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Image {
            objectName: "actionIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: action.iconFound
            source: action.iconFound ? action.icon : ""
            width: 18
            height: 18
            sourceSize: Qt.size(36, 36)
            fillMode: Image.PreserveAspectFit
        }
        Icon {
            objectName: "actionSymbol"
            anchors.verticalCenter: parent.verticalCenter
            visible: !action.iconFound && action.symbol !== ""
            name: action.symbol
            size: 16
            color: action.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: action.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Typography.sized(14, Font.DemiBold)
            color: action.ink
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: action.clicked() }
    ShellToolTip {
        text: action.tip
        shown: hover.hovered && action.tip !== ""
    }
}
