import QtQuick
import Lumavert.Ui

// A borderless button of the panel: a symbol, a title or both, with hover help.
Item {
    id: button

    property string symbol
    property real symbolSize: 14
    property color symbolColor: Tokens.floatingInk(0.76)
    property string title
    property color titleColor: Tokens.primary
    property font titleFont: Typography.sized(12, Font.DemiBold)
    property string tip
    property string accessibleName: title !== "" ? title : tip
    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 20)
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    FocusMark {}

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol !== ""
            name: button.symbol
            size: button.symbolSize
            color: button.symbolColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.title !== ""
            text: button.title
            textFormat: Text.PlainText
            font: button.titleFont
            color: button.titleColor
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.clicked() }
    ShellToolTip {
        text: button.tip
        shown: hover.hovered && button.tip !== ""
    }
}
