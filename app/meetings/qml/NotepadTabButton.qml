import QtQuick
import Lumavert.Ui

// One tab of the notepad: its symbol, its title and the underline of the chosen one.
Item {
    id: tab

    property string title
    property string symbol
    property bool selected: false
    // The live symbol is green while a recording runs.
    property bool live: false

    signal clicked()

    width: column.implicitWidth
    height: column.implicitHeight
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: tab.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: tab.clicked()
    Keys.onReturnPressed: tab.clicked()
    FocusMark {}

    Column {
        id: column
        spacing: 8
        Row {
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: tab.symbol !== ""
                name: tab.symbol
                size: 12
                color: tab.live ? (Tokens.dark ? "#44CF7A" : "#1E7142") : Tokens.ink2
            }
            Text {
                text: tab.title
                textFormat: Text.PlainText
                font: Typography.sized(14, tab.selected ? Font.DemiBold : Font.Medium)
                color: tab.selected ? Tokens.ink : Tokens.ink2
            }
        }
        Rectangle {
            width: parent.width
            height: 2
            radius: 1
            color: tab.selected ? Tokens.ink : "transparent"
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.clicked()
    }
}
