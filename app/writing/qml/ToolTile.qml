import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The square button of one tool: its symbol over its title, a number badge for its shortcut.
T.Button {
    id: tile
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    FocusMark {}

    property string symbol
    property string title
    property int number: 0
    property string help
    readonly property bool hovering: hovered
    readonly property string helpText: !enabled ? "Select some text first"
        : number > 0 ? help + " (Ctrl+" + number + ")" : help
    PanelInk { id: colors }

    hoverEnabled: true
    padding: 0
    implicitHeight: 58
    opacity: pressed ? 0.8 : 1.0
    Accessible.name: title
    Accessible.description: helpText
    Accessible.onPressAction: if (tile.enabled) tile.clicked()

    background: Rectangle {
        objectName: "tileBackground"
        radius: 11
        color: tile.hovering && tile.enabled ? colors.hover : colors.group
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 6

            Item {
                width: parent.width
                height: 20
                Icon {
                    objectName: "tileIcon"
                    anchors.centerIn: parent
                    name: tile.symbol
                    size: 17
                    color: tile.enabled ? colors.accent : colors.of(0.4)
                }
            }
            Text {
                objectName: "tileTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.title
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Medium)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tile.enabled ? colors.of(1.0) : colors.of(0.4)
            }
        }
        Text {
            objectName: "badge"
            visible: tile.number > 0 && tile.enabled
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 5
            text: "Ctrl+" + tile.number
            textFormat: Text.PlainText
            font: Typography.sized(9, Font.DemiBold)
            color: colors.of(0.58)
        }
    }
}
